// The node life on real timers, tweens and bundles: factories and class kinds, gathering,
// enter and leave with their delayed animations and effects, showing, material changes,
// breaking on the game clock, and released nodes whose late timers, tweens and loads do nothing.

#include <gtest/gtest.h>

#include "engine/assets/Material.h"
#include "engine/render/Renderer.h"
#include "tests/voxel/VoxelFixture.h"
#include "voxel/OVVoxelBlock.h"
#include "voxel/OVVoxelBlockModel.h"
#include "voxel/OVVoxelMeshModel.h"

namespace {

using D = OVVoxelDefine;
using Anim = OVVoxelDefine::VoxelAnimationType;
using engine::GameObject;
using ovtest::VoxelFixture;

// The record setters take plain numbers, so the scoped enum needs an explicit cast.
constexpr std::int32_t A(Anim a) { return static_cast<std::int32_t>(a); }

class VoxelNode : public VoxelFixture {
protected:
    // An object under a parent at local y 1, with a renderer.
    std::shared_ptr<OVVoxelObject> Placed(const std::function<void(OVVoxelDataObject&)>& fill = {}) {
        // The renderer is added before InitVoxel, which applies the record's starting state: with
        // SetDefaultLeave(true) the node comes back already LEFT and hidden, otherwise it counts
        // as entered. Tests that change the renderer's material afterwards must call InitVoxel
        // again.
        engine::GameObject* root = engine::GameObject::Create("root");
        engine::GameObject* go = Node("obj", root, D::OBJECT, fill);
        go->GetTransform()->SetLocalPosition({0, 1, 0});
        go->AddComponent<engine::MeshRenderer>();
        auto node = Wrap<OVVoxelObject>(go);
        node->InitVoxel();
        return node;
    }
    // Reads the renderer itself, not the node's own flag, so it shows what is really drawn. The
    // object must have a MeshRenderer, as those from Placed do.
    static bool Shown(const std::shared_ptr<OVVoxelBase>& n) {
        return n->gameObject->GetComponent<engine::MeshRenderer>()->enabled;
    }
    static float Y(const std::shared_ptr<OVVoxelBase>& n) { return n->gameObject->GetTransform()->localPosition().y; }
};

TEST_F(VoxelNode, FactoriesAndClassKinds) {
    struct Case {
        std::int32_t classType;
        std::int32_t got;
    };
    // An unknown class type such as 99 still gives a node, of kind 0, so callers get no null back.
    for (const Case& c :
         {Case{1, 1}, Case{2, 2}, Case{3, 3}, Case{4, 4}, Case{7, 7}, Case{5, 5}, Case{6, 6}, Case{99, 0}})
        EXPECT_EQ(OVVoxelBase::CreateVoxelClass(c.classType)->GetClassType(), c.got) << c.classType;

    struct Kind {
        std::int32_t target, current;
        bool is;
    };
    // The relation runs one way. Kind 0 accepts 5, and 7 accepts 1, 2 and 3 but not 4, while
    // asking whether 7 is a kind of 1 fails.
    const Kind kinds[] = {{0, 5, true},  {7, 1, true},  {7, 2, true}, {7, 3, true},
                          {7, 4, false}, {1, 7, false}, {4, 4, true}, {2, 1, false}};
    for (const Kind& k : kinds)
        EXPECT_EQ(OVVoxelBase::IsKindOfClass(k.target, k.current), k.is) << k.target << " " << k.current;
}

TEST_F(VoxelNode, CreateVoxelInstAddsAMissingComponentAndTakesTheRecord) {
    engine::GameObject* bare = engine::GameObject::Create("bare");
    auto record = std::make_shared<OVSerialData>();
    record->classType = D::CHUNK;
    record->SetNumberValue(D::SIZE_X, 6);
    auto node = OVVoxelBase::CreateVoxelInst(bare, record);
    EXPECT_EQ(node->GetClassType(), D::CHUNK);
    ASSERT_TRUE(bare->GetComponent<OVVoxelMono>());
    // These compare pointers: the component and the node share the very record passed in, so a
    // change through one is seen by the other.
    EXPECT_EQ(bare->GetComponent<OVVoxelMono>()->serialData, record);
    EXPECT_EQ(node->serialData, record);

    // An object node takes the component's old record first and turns from its facing.
    engine::GameObject* go = Node("obj", nullptr, D::OBJECT, [](OVVoxelDataObject& d) {
        d.SetSizeX(2);
        d.SetSizeY(4);
    });
    engine::GameObject::Create("model", go);
    // The new record carries only a class and a facing, so the sizes checked below can only come
    // from the old record.
    auto newRecord = std::make_shared<OVSerialData>();
    newRecord->classType = D::OBJECT;
    newRecord->SetNumberValue(D::FACE_DIRECTION, OVVoxelObject::X_EAST);
    // The old record is held here because the call replaces it on the component, and the test
    // still has to look at it.
    auto old = go->GetComponent<OVVoxelMono>()->serialData;
    auto obj = OVVoxelBase::CreateVoxelInst(go, newRecord);
    // The footprint was 2 by 4, and a quarter turn swaps the sides, so size X now reads 4.
    EXPECT_EQ(old->GetNumberValue(D::SIZE_X), 4);  // the old record turned
    EXPECT_EQ(old->GetNumberValue(D::FACE_DIRECTION), 1);
    EXPECT_EQ(obj->serialData, newRecord);
    EXPECT_EQ(go->GetComponent<OVVoxelMono>()->serialData, newRecord);
}

TEST_F(VoxelNode, GatheringTakesActiveNodesOfTheKindInPreOrderWithNewWrappers) {
    engine::GameObject* chunk = Node("chunk", nullptr, D::CHUNK);
    engine::GameObject* a = Node("a", chunk, D::OBJECT);
    engine::GameObject* model = Node("model", chunk, D::BLOCKMODEL);
    Node("block1", model, D::BLOCK);
    // An object without a node of its own does not end the search, so block2 below it is still
    // found.
    engine::GameObject* plain = engine::GameObject::Create("plain", model);
    Node("block2", plain, D::BLOCK);
    Node("mesh", chunk, D::MESHMODEL);
    // The inactive object must be missing from both results below.
    Node("off", chunk, D::OBJECT)->SetActive(false);
    // The floor hangs under an object but is not of the object kind, so only the OVVoxelBase
    // search returns it.
    Node("floor", a, D::FLOOR);

    auto chunkNode = Wrap(chunk);
    auto objects = chunkNode->GetVoxelsInChildren<OVVoxelObject>();
    std::vector<std::string> names;
    for (auto& o : objects) names.push_back(o->gameObject->GetName());
    // Pre-order puts each parent before its children: model comes before its two blocks, and mesh,
    // a later child of the chunk, comes last.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "model", "block1", "block2", "mesh"}));
    // The wrapper has the concrete class of its record, even though the search asked for the
    // broader OVVoxelObject.
    EXPECT_TRUE(std::dynamic_pointer_cast<OVVoxelBlock>(objects[2]));
    // The seven are chunk, a, floor, model, block1, block2 and mesh.
    EXPECT_EQ(chunkNode->GetVoxelsInChildren<OVVoxelBase>().size(), 7u);  // the chunk and the floor too

    auto again = chunkNode->GetVoxelsInChildren<OVVoxelObject>();
    // Each call wraps the nodes afresh, so two results for one node differ as pointers. Compare
    // the records to tell whether they stand for the same node.
    EXPECT_NE(again[0], objects[0]);
    EXPECT_EQ(again[0]->serialData, objects[0]->serialData);
    // A node with no scene object has nothing to search and gives an empty list.
    EXPECT_TRUE(OVVoxelBase().GetVoxelsInChildren<OVVoxelObject>().empty());
}

TEST_F(VoxelNode, EnterAndLeaveOnlyChangeStateOnce) {
    auto node = Placed([](OVVoxelDataObject& d) {
        d.SetDefaultLeave(true);
        d.SetEffectIDEnter(11);
        d.SetEffectIDLeave(12);
    });
    EXPECT_EQ(node->CurVoxelState(), OVVoxelBase::VoxelState::LEFT);
    EXPECT_FALSE(Shown(node));
    // The first flag asks for the animation and the second for the effect.
    node->DoEnter(false, true);
    EXPECT_TRUE(Shown(node));
    node->DoEnter(true, true);  // already entered: nothing
    // Effects are started through a timer, even without a delay, so a frame has to pass before the
    // plays are read.
    Frame();
    ASSERT_EQ(effects.plays().size(), 1u);
    EXPECT_EQ(effects.plays()[0].id, 11);
    node->DoLeave(false, true);
    node->DoLeave(false, true);
    Frame();
    EXPECT_FALSE(Shown(node));
    // Two plays after two enters and two leaves show that the repeated calls did nothing.
    ASSERT_EQ(effects.plays().size(), 2u);
    EXPECT_EQ(effects.plays()[1].id, 12);

    // A node that never entered ignores leave.
    auto fresh = Wrap(Node("fresh", nullptr, D::OBJECT));
    // This node was wrapped without InitVoxel, so it is still in state NONE, which leave does not
    // act on.
    fresh->DoLeave(false, false);
    EXPECT_EQ(fresh->CurVoxelState(), OVVoxelBase::VoxelState::NONE);
}

TEST_F(VoxelNode, FallingInWaitsHiddenAboveThenFallsIntoPlace) {
    auto node = Placed([](OVVoxelDataObject& d) {
        d.SetDefaultLeave(true);
        d.SetAnimationEnter(A(Anim::FALLING_IN));
        d.SetAnimationEnterDelay(2);
        d.SetEffectIDEnter(5);
    });
    node->DoEnter(true, true);
    // The state changes at once, while showing and moving wait for the delay. IsEntered therefore
    // does not mean visible.
    EXPECT_TRUE(node->IsEntered());
    EXPECT_FALSE(Shown(node));
    // The fall starts 10 above the node's place: 1 + 10 = 11.
    EXPECT_FLOAT_EQ(Y(node), 11);
    Run(1.75f);
    EXPECT_FALSE(Shown(node));
    EXPECT_FLOAT_EQ(Y(node), 11);  // the tween is held
    EXPECT_TRUE(effects.plays().empty());
    // 1.75 + 0.25 reaches the 2 s delay exactly, and showing, effect and fall all start there.
    Run(0.25f);  // 2 s
    EXPECT_TRUE(Shown(node));
    ASSERT_EQ(effects.plays().size(), 1u);
    EXPECT_FLOAT_EQ(effects.plays()[0].gameTime, 2.0f);
    EXPECT_FLOAT_EQ(effects.plays()[0].scale, 1.0f);
    EXPECT_FALSE(effects.plays()[0].force);
    // One second into the fall the node is still above 6, the middle between 11 and 1, because the
    // tween eases in.
    Run(1.0f);  // 3 s: on its way down, slowly at first
    EXPECT_GT(Y(node), 6);
    EXPECT_LT(Y(node), 11);
    // Three seconds after the delay the fall is over.
    Run(2.0f);  // 5 s
    EXPECT_FLOAT_EQ(Y(node), 1);
    // A finished tween clears its id, so 0 means that none is running.
    EXPECT_EQ(node->m_tween, 0u);
}

TEST_F(VoxelNode, RisingInAndFallingOut) {
    auto node = Placed([](OVVoxelDataObject& d) {
        d.SetAnimationEnter(A(Anim::RISING_IN));
        d.SetAnimationLeave(A(Anim::FALLING_OUT));
    });
    // Without a default leave InitVoxel has already entered the node, so this leave takes effect.
    node->DoLeave(true, false);
    EXPECT_TRUE(Shown(node));  // kept shown while it falls out
    EXPECT_FLOAT_EQ(Y(node), 1);
    Run(3.25f);
    // Falling out ends 10 below the start: 1 - 10 = -9. The node counts as really left only once
    // this is done.
    EXPECT_FLOAT_EQ(Y(node), -9);
    EXPECT_TRUE(node->IsRealLeft());
    node->DoEnter(true, false);
    // Rising starts 10 below where the node stands now, -9 - 10 = -19, and so ends at -9, not at
    // the 1 it had before leaving.
    EXPECT_FLOAT_EQ(Y(node), -19);  // snapping does not move an object outside a chunk
    Run(3.25f);
    EXPECT_FLOAT_EQ(Y(node), -9);
}

TEST_F(VoxelNode, NoneWithADelayOnlyShowsAfterTheDelay) {
    auto node = Placed([](OVVoxelDataObject& d) {
        d.SetDefaultLeave(true);
        // No enter animation is set, so the delay alone decides when the node appears: hidden at
        // 0.75 s, shown at 1 s.
        d.SetAnimationEnterDelay(1);
    });
    node->DoEnter(true, false);
    Run(0.75f);
    EXPECT_FALSE(Shown(node));
    Run(0.25f);
    EXPECT_TRUE(Shown(node));
}

TEST_F(VoxelNode, AMissingClipOrAnimatorKeepsAnEnteredNodeHidden) {
    // No bundle holding open is written here and the object has no animator, so neither kind has
    // anything to play.
    for (Anim type : {Anim::FILE_CONFIG, Anim::ANIMATOR_CONFIG}) {
        auto node = Placed([&](OVVoxelDataObject& d) {
            d.SetDefaultLeave(true);
            d.SetAnimationEnter(A(type));
            d.SetAnimationEnterConfig("open");
        });
        node->DoEnter(true, false);
        Run(1);
        // The node is entered although nothing played, but showing depends on the animation
        // starting, so it stays hidden.
        EXPECT_TRUE(node->IsEntered()) << static_cast<int>(type);
        EXPECT_FALSE(Shown(node)) << static_cast<int>(type);
    }
}

TEST_F(VoxelNode, FileConfigClipsLoadFromTheirBundleAndPlayAfterTheDelay) {
    engine::BundleWriter w("voxel/open.bundle");
    w.AddAnimationClip("open", 1.0f);
    // The bundle has to be in place before Placed runs, because InitVoxel already asks for the
    // clip.
    Write(w, "voxel/open.bundle");
    auto node = Placed([](OVVoxelDataObject& d) {
        d.SetDefaultLeave(true);
        d.SetAnimationEnter(A(Anim::FILE_CONFIG));
        d.SetAnimationEnterConfig("open");
        d.SetAnimationEnterDelay(0.5f);
    });
    // The test adds neither this component nor the keeper: setting up a clip from a file puts both
    // on the object.
    engine::Animation* anim = node->gameObject->GetComponent<engine::Animation>();
    ASSERT_TRUE(anim);
    ASSERT_TRUE(node->gameObject->GetComponent<OVVoxelAnimationMono>());
    // The clip arrives before any DoEnter, so entering later does not have to wait for a load.
    Run(1);
    ASSERT_TRUE(anim->GetClip("open"));
    node->DoEnter(true, false);
    EXPECT_FALSE(anim->IsPlaying("open"));
    Run(0.5f);
    EXPECT_TRUE(Shown(node));
    EXPECT_TRUE(anim->IsPlaying("open"));
    OVVoxelAnimationMono* keeper = node->gameObject->GetComponent<OVVoxelAnimationMono>();
    // While a clip plays, the keeper tracks it by name; needUpdate is its sign that it is still
    // doing so.
    EXPECT_TRUE(keeper->needUpdate);
    EXPECT_EQ(keeper->checkAnimationName, "open");
    // The clip lasts 1 s, so 1.5 s is enough for it to end and for the keeper to notice.
    Run(1.5f);
    EXPECT_FALSE(keeper->needUpdate);  // the clip ended
}

TEST_F(VoxelNode, BrokenPlaysDeadThenBornAfterItsCooldown) {
    auto node = Placed();
    auto* anim = node->gameObject->AddComponent<engine::Animation>();
    // Both clips last 10 s, longer than the stretches in which they are checked, so a stopped clip
    // was stopped by the node and did not simply run out.
    anim->AddClip(Clip("dead", 10), "dead");
    anim->AddClip(Clip("born", 10), "born");
    // A nonzero m_BrokenTime marks a broken node, so a break at time 0 would not register.
    Run(1);  // the game clock is past 0
    EXPECT_TRUE(node->CanBroken());
    node->Broken(5);
    Frame(0.25f);
    EXPECT_TRUE(anim->IsPlaying("dead"));
    Run(2);
    node->Broken(1);  // ignored while broken
    EXPECT_FLOAT_EQ(node->m_BrokenCD, 5);
    // The node's Update is called by hand, since it is what checks the cooldown, while Frame moves
    // the clock. Twelve rounds add 3 s to the 2.25 s already passed.
    for (int i = 0; i < 3 * 4; ++i) {
        node->Update();
        Frame(0.25f);
    }
    node->Update();  // 5.25 s after the break
    Frame(0.25f);
    EXPECT_FALSE(anim->IsPlaying("dead"));
    EXPECT_TRUE(anim->IsPlaying("born"));
    EXPECT_FLOAT_EQ(node->m_BrokenCD, 0);

    // Broken(0) stays broken.
    node->Broken(0);
    // A cooldown of 0 means no recovery, so only the nonzero break time tells that the node is
    // broken.
    EXPECT_NE(node->m_BrokenTime, 0);
    // Ten seconds of updates, far past the earlier 5 s cooldown, do not mend it.
    for (int i = 0; i < 40; ++i) {
        node->Update();
        Frame(0.25f);
    }
    EXPECT_NE(node->m_BrokenTime, 0);
    // Ignored as before, because the node is still broken; the cooldown stays 0 instead of
    // becoming 3.
    node->Broken(3);
    EXPECT_FLOAT_EQ(node->m_BrokenCD, 0);

    // A disabled renderer or no "dead" clip: no break.
    node->gameObject->GetComponent<engine::MeshRenderer>()->enabled = false;
    EXPECT_FALSE(node->CanBroken());
    // A fresh object has an enabled renderer but no clips, so it is the missing dead clip that
    // rules out a break.
    EXPECT_FALSE(Placed()->CanBroken());
}

TEST_F(VoxelNode, MaterialChangesLoadTheirBundleAfterTheEnterDelay) {
    engine::BundleWriter w("voxel/wall_blue.bundle");
    w.AddMaterial("wall_blue", "diffuse");
    w.AddShader("diffuse");
    Write(w, "voxel/wall_blue.bundle");
    auto node = Placed([](OVVoxelDataObject& d) {
        d.SetAnimationEnterDelay(1);
        d.SetEffectIDMaterial(3);
    });
    auto* mr = node->gameObject->GetComponent<engine::MeshRenderer>();
    mr->SetSharedMaterial(std::make_shared<engine::Material>("wall_red"));
    // Placed ran InitVoxel before there was a material, so it runs again here to pick up the name
    // wall_red.
    node->InitVoxel();
    EXPECT_EQ(node->m_strMaterialName, "wall_red");

    node->ChangeMaterial("blue", true, false);
    // The part before the underscore is kept and the rest replaced: wall_red with blue gives
    // wall_blue, which names both the bundle and the material.
    EXPECT_EQ(node->m_strDelayMaterialFileName, "voxel/wall_blue.bundle");
    Run(0.75f);
    EXPECT_EQ(mr->sharedMaterial()->GetName(), "wall_red");
    // This brings the total to 2 s: the 1 s delay, then time for the bundle to load.
    Run(1.25f);
    ASSERT_TRUE(mr->sharedMaterial());
    EXPECT_EQ(mr->sharedMaterial()->GetName(), "wall_blue");
    EXPECT_TRUE(effects.plays().empty());
    // The remembered name stays the one read at InitVoxel, so later changes are also built from
    // wall_red.
    EXPECT_EQ(node->m_strMaterialName, "wall_red");  // never updated

    // Names without an underscore, the same name, no material.
    auto plain = Placed();
    plain->gameObject->GetComponent<engine::MeshRenderer>()->SetSharedMaterial(
        std::make_shared<engine::Material>("stone"));
    plain->InitVoxel();
    plain->ChangeMaterial("blue", false, false);
    // Without an underscore there is no part to keep, and the new name is used alone.
    EXPECT_EQ(plain->m_strDelayMaterialFileName, "voxel/blue.bundle");
    // Asking for the material it already has leaves the file name from the previous change
    // untouched.
    plain->ChangeMaterial("stone", false, false);
    EXPECT_EQ(plain->m_strDelayMaterialFileName, "voxel/blue.bundle");
    auto bare = Placed();
    bare->ChangeMaterial("blue", false, true);
    // Without a material there is no name to build from, so no timer is started, even though an
    // effect was asked for.
    EXPECT_EQ(bare->m_lastDelayMaterialTimerID, 0);
    // A name that would leave the bundle folder loads nothing.
    plain->ChangeMaterial("../../secret", false, false);
    EXPECT_EQ(plain->m_strDelayMaterialFileName, "voxel/blue.bundle");

    // With an effect: the material effect after the enter delay.
    node->ChangeMaterial("green", false, true);
    // No bundle for green is written, and the effect still plays, so it does not depend on the
    // load.
    Run(1);
    ASSERT_EQ(effects.plays().size(), 1u);
    EXPECT_EQ(effects.plays()[0].id, 3);
}

TEST_F(VoxelNode, ChildRenderersAreGatheredOnceAndNestedNodesSkipped) {
    engine::GameObject* go =
        Node("obj", nullptr, D::OBJECT, [](OVVoxelDataObject& d) { d.SetSetRenderWithChildren(true); });
    auto* own = go->AddComponent<engine::MeshRenderer>();
    auto* child = engine::GameObject::Create("child", go)->AddComponent<engine::MeshRenderer>();
    auto* grandChild =
        engine::GameObject::Create("grand", child->GetGameObject())->AddComponent<engine::MeshRenderer>();
    engine::GameObject* nested = Node("nested", go, D::BLOCK);
    auto* nestedRend = nested->AddComponent<engine::MeshRenderer>();
    auto* belowNested = engine::GameObject::Create("below", nested)->AddComponent<engine::MeshRenderer>();
    auto node = Wrap(go);
    // The first call gathers the node's renderers: its own, the child's and the grandchild's.
    node->SetRenderShow(false, true);
    EXPECT_FALSE(own->enabled || child->enabled || grandChild->enabled);
    // A nested node looks after its own renderers, so the search stops there and leaves out
    // everything below it.
    EXPECT_TRUE(nestedRend->enabled && belowNested->enabled);
    // The gathered list is kept and not built again, so a renderer added later is not switched
    // with the others.
    auto* late = engine::GameObject::Create("late", go)->AddComponent<engine::MeshRenderer>();
    node->SetRenderShow(false, true);
    EXPECT_TRUE(late->enabled);
    EXPECT_FALSE(node->IsRenderShow);
}

TEST_F(VoxelNode, EffectsWithIdZeroStartNoTimer) {
    auto node = Placed();
    // Id 0 stands for no effect, so the delay is ignored and the timer id stays 0.
    node->PlayEffect(0, 1);
    EXPECT_EQ(node->m_lastDelayEffectTimerID, 0);
    node->PlayEffect(9, 0.5f);
    // A node has one pending effect at a time, so effect 9 is cancelled and only 8 plays.
    node->PlayEffect(8, 0.5f);  // replaces the pending one
    Run(1);
    ASSERT_EQ(effects.plays().size(), 1u);
    EXPECT_EQ(effects.plays()[0].id, 8);
    // At the object's position plus half its footprint.
    EXPECT_EQ(effects.plays()[0].pos, (engine::Vector3{0, 1, 0}));
}

TEST_F(VoxelNode, AReleasedOrDroppedNodesLateTimerTweenAndLoadDoNothing) {
    engine::BundleWriter w("voxel/open.bundle");
    w.AddAnimationClip("open", 1.0f);
    Write(w, "voxel/open.bundle");
    // The load is held before Placed, because InitVoxel requests the leave clip straight away.
    HoldLoad("voxel/open.bundle");
    auto node = Placed([](OVVoxelDataObject& d) {
        d.SetDefaultLeave(true);
        d.SetAnimationEnter(A(Anim::FALLING_IN));
        d.SetAnimationLeave(A(Anim::FILE_CONFIG));
        d.SetAnimationLeaveConfig("open");
        d.SetAnimationEnterDelay(1);
        d.SetEffectIDEnter(4);
    });
    engine::Animation* anim = node->gameObject->GetComponent<engine::Animation>();
    node->DoEnter(true, true);
    // At this point the delay timer, the held tween and the clip load are all pending, and the
    // release has to settle all three.
    node->Release();
    // The load now completes for a released node, which must not add the clip; the last check of
    // this part looks for that.
    ReleaseLoad("voxel/open.bundle");
    Run(5);
    EXPECT_FALSE(Shown(node));
    EXPECT_FLOAT_EQ(Y(node), 11);  // the tween ended with the node
    EXPECT_TRUE(effects.plays().empty());
    EXPECT_FALSE(anim->GetClip("open"));

    // A node nobody holds any more: its timer finds nothing.
    auto dropped = Placed([](OVVoxelDataObject& d) {
        d.SetDefaultLeave(true);
        d.SetAnimationEnterDelay(1);
        d.SetEffectIDEnter(6);
    });
    // The scene object outlives the wrapper, so a plain pointer to it is enough to look at the
    // renderer afterwards.
    engine::GameObject* go = dropped->gameObject.Get();
    dropped->DoEnter(true, true);
    // This was the last reference. The pending timer does not keep the node alive, so whoever
    // calls DoEnter with a delay must hold on to the node until it has run.
    dropped.reset();
    Run(2);
    EXPECT_FALSE(go->GetComponent<engine::MeshRenderer>()->enabled);
    EXPECT_TRUE(effects.plays().empty());

    // A node whose object is gone does nothing with it.
    auto orphan = Placed();
    // The wrapper is still held while its scene object is destroyed, so each call below has to
    // check the object before using it.
    engine::Object::DestroyImmediate(orphan->gameObject.Get());
    orphan->DoLeave(true, true);
    orphan->SetRenderShow(true, true);
    orphan->ChangeModel("x");
    Run(1);
    EXPECT_FALSE(orphan->IsActive());
}

TEST_F(VoxelNode, ChangeModelAndActiveSwitch) {
    engine::GameObject* go = Node("obj", nullptr, D::OBJECT);
    engine::GameObject* a = engine::GameObject::Create("a", go);
    engine::GameObject* b = engine::GameObject::Create("b", go);
    auto node = Wrap(go);
    // The argument is a child's name: that child is switched on and its sibling off.
    node->ChangeModel("b");
    EXPECT_FALSE(a->ActiveSelf());
    EXPECT_TRUE(b->ActiveSelf());
    node->SetActive(false);
    EXPECT_FALSE(node->IsActive());
}

TEST_F(VoxelNode, TheRestPoseKeeperPlaysClipsAroundTheRestPosition) {
    GameObject* chunk = Node("chunk", nullptr, D::CHUNK);
    GameObject* go = Node("obj", chunk, D::OBJECT, [](OVVoxelDataObject& d) {
        d.SetLocalPosX(4);
        // Choosing a file clip is enough for InitVoxel to add the keeper, even though no clip name
        // is set.
        d.SetAnimationEnter(A(Anim::FILE_CONFIG));
    });
    auto node = Wrap<OVVoxelObject>(go);
    node->InitVoxel();
    // Snapping also stores the place it arrives at as the keeper's rest position: x 4 in half-unit
    // cells is 2.
    node->AdjustSelf();
    auto* keeper = go->GetComponent<OVVoxelAnimationMono>();
    ASSERT_TRUE(keeper);
    EXPECT_EQ(keeper->startLocalPos, (engine::Vector3{2, 0, 0}));  // the snapped rest pose

    // Snapping puts the object back to its rest pose before placing it from the record.
    go->GetTransform()->SetLocalPosition({7, 7, 7});
    go->GetTransform()->SetLocalEulerAngles({0, 45, 0});
    node->SetLocalPosX(6);
    node->AdjustSelf();
    // Cell 6 gives x = 3, and nothing of the 7, 7, 7 offset remains.
    EXPECT_EQ(go->GetTransform()->localPosition(), (engine::Vector3{3, 0, 0}));
    EXPECT_EQ(keeper->startLocalPos, (engine::Vector3{3, 0, 0}));
    EXPECT_NEAR(go->GetTransform()->localEulerAngles().y, 0, 1e-3f);

    // While it tracks a clip, an animated position (from zero) lands around the rest position,
    // once: the position it wrote is not taken for a new animated one.
    go->GetComponent<engine::Animation>()->AddClip(Clip("swing", 10), "swing");
    node->PlayAnimation(A(Anim::FILE_CONFIG), "swing", 0);
    // The clip starts through a timer, so a frame passes before the keeper is seen tracking it.
    Frame(0.25f);
    ASSERT_TRUE(keeper->needUpdate);
    // This stands in for a clip writing its position. The keeper adds the rest position: (0, 1, 0)
    // + (3, 0, 0) = (3, 1, 0).
    go->GetTransform()->SetLocalPosition({0, 1, 0});
    Frame(0.25f);
    EXPECT_EQ(go->GetTransform()->localPosition(), (engine::Vector3{3, 1, 0}));
    Frame(0.25f);
    // Adding the rest position again on this frame would have given x = 6.
    EXPECT_EQ(go->GetTransform()->localPosition(), (engine::Vector3{3, 1, 0}));
    // Once the clip stops it no longer tracks.
    node->StopAnimation();
    // The keeper notices the stop in its own update, so one frame has to pass before needUpdate is
    // false.
    Frame(0.25f);
    EXPECT_FALSE(keeper->needUpdate);
    go->GetTransform()->SetLocalPosition({0, 2, 0});
    Frame(0.25f);
    // With tracking off the position stays as written, without the rest offset.
    EXPECT_EQ(go->GetTransform()->localPosition(), (engine::Vector3{0, 2, 0}));
}

}  // namespace
