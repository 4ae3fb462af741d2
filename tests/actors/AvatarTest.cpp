// Avatars on a real asset manager over a temporary data tree: a skeleton model, armour with two
// sub-meshes, hair, weapon, face and ornament parts built as bundles, combined and attached by
// stepping frames.

#include <gtest/gtest.h>

#include "actors/OVActorNPC.h"
#include "actors/OVAvatar.h"
#include "actors/OVAvatarFace.h"
#include "actors/OVAvatarInitManager.h"
#include "actors/OVAvatarOrnament.h"
#include "core/OVSettings.h"
#include "engine/animation/AnimationState.h"
#include "engine/assets/Prefab.h"
#include "engine/scene/SceneDump.h"
#include "engine/scene/Transform.h"
#include "resources/OVGameObjectPoolManager.h"
#include "tests/support/AssetsFixture.h"
#include "tests/support/AvatarBundles.h"

namespace {

using Part = OVAvatarPartType;
using Color = OVAvatarElement::Color;
using nlohmann::json;

// Takes an actor's avatar through loading, combining, attaching, dyeing, pooling and shielding,
// and checks the scene objects that come out. The fixture writes the bundles and starts the pool;
// a test then loads a model, asks for parts by file and lets Settle run frames until no work is
// waiting. Armour and hair end up in one skinned renderer on the model's root, while weapons,
// face, ornament and back become objects under bones. Pool, settings and log are singletons, so
// the order of release and the restoring of changed settings matter. The last two tests use the
// avatar class without the fixture.
constexpr const char* kDye = ovtest::AvatarDyeShader;
// Blue is the dye the bundles bring along, red the one the tests apply, so a check can tell a
// recorded colour from a custom one.
constexpr Color kBlue{0, 0, 1, 1};
constexpr Color kRed{1, 0, 0, 1};

engine::PrefabNode Node(const std::string& name) {
    engine::PrefabNode n;
    n.name = name;
    return n;
}

// Holds one actor for each test, since gtest builds a new fixture object every time. Tests reach
// the parts through E and the combined renderer through Root.
class Avatar : public ovtest::AssetsFixture {
protected:
    void SetUp() override {
        AssetsFixture::SetUp();
        OVGameObjectPoolManager::Instance().Init();
        std::string error;
        // A fatal failure in SetUp keeps gtest from running the test body, so no test works on a
        // half-written data tree.
        ASSERT_TRUE(ovtest::WriteAvatarBundles(dir.Path(), error)) << error;
    }
    void TearDown() override {
        // The actor goes first because its parts return to the pool, and the pool is released
        // before the base fixture takes the assets down.
        actor.Release();
        OVGameObjectPoolManager::Instance().Release();
        AssetsFixture::TearDown();
    }

    // Loads the model and runs frames until it and every part are ready and placed.
    void LoadModel(const std::string& file = "actor/skel.bundle") {
        // The file has to be set before InitModel, which starts the load from it.
        actor.ModelFile = file;
        actor.InitModel();
        Settle();
        ASSERT_TRUE(actor.ActorObject);
    }
    // Alternates the actor's update with an engine frame until the model and its parts are loaded
    // and no combine or attach is waiting. It gives up quietly after 60 rounds, so it is the
    // caller's assertions that show a load that never ended.
    void Settle() {
        for (int i = 0; i < 60; ++i) {
            actor.Update();
            Frame();
            if (!actor.Loading && !actor.Avatar->IsLoading() && !actor.Avatar->NeedChange() &&
                !actor.Avatar->NeedAttach())
                break;
        }
        // The loop can end right after a frame, so one more update lets the actor act on what that
        // frame finished.
        actor.Update();
    }
    // Dereferences without a check: Element gives null for a value outside the part list, so pass
    // only real parts.
    OVAvatarElement& E(Part p) { return *actor.Avatar->Element(p); }
    // Null if the model's root object carries no skinned renderer; renderers on child objects are
    // not searched here.
    engine::SkinnedMeshRenderer* Root() { return actor.ActorObject->GetComponent<engine::SkinnedMeshRenderer>(); }
    std::vector<engine::SkinnedMeshRenderer*> Skinned() {
        // The true argument includes renderers on inactive objects, so a hidden one cannot escape
        // the checks.
        return actor.ActorObject->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true);
    }

    OVActorNPC actor;
};

TEST_F(Avatar, CombinesArmourAndHairIntoTheRootRendererWithThePartsOwnMaterials) {
    LoadModel();
    actor.ChangeAvatar(Part::Armour, "avatar/armour.bundle", 1);
    actor.ChangeAvatar(Part::Hair, "avatar/hair.bundle", 1);
    Settle();
    engine::SkinnedMeshRenderer* root = Root();
    ASSERT_TRUE(root && root->GetSharedMesh());
    // Two sub-meshes from the armour and one from the hair.
    EXPECT_EQ(root->GetSharedMesh()->subMeshCount(), 3);
    EXPECT_EQ(root->GetSharedMesh()->vertexCount(), 9);  // one copy of a part's vertices per sub-mesh
    EXPECT_EQ(root->boneNames(), (std::vector<std::string>{"Bip01 Pelvis", "Bip01 Spine", "Bip01 Head"}));
    // The bones must be the model's own transforms, not those of the part instances the meshes
    // came from.
    for (engine::Transform* b : root->bones()) EXPECT_TRUE(b->IsChildOf(actor.ActorObject->GetTransform()));
    ASSERT_EQ(root->sharedMaterials().size(), 3u);
    EXPECT_EQ(root->sharedMaterials()[0], E(Part::Armour).ColorMaterial);
    // Materials follow the sub-meshes: slots 0 and 1 belong to the armour, slot 2 to the hair.
    EXPECT_EQ(root->sharedMaterials()[2], E(Part::Hair).ColorMaterial);
    EXPECT_TRUE(root->updateWhenOffscreen);
    EXPECT_TRUE(root->enabled);
    // The parts themselves stay inactive: they only lend their meshes.
    EXPECT_FALSE(E(Part::Armour).ElementObject->ActiveSelf());
    // A dye reaches the combined renderer without another combine.
    actor.Avatar->ChangeAvatarColor(Part::Armour, 1, kRed);
    // No frame runs between the dye and this check; it holds because the renderer's slot and the
    // armour element share one material object.
    EXPECT_EQ(root->sharedMaterials()[0]->GetColor("_DyeColor1"), kRed);
}

TEST_F(Avatar, AFileSetTwiceLoadsOnceAndAnEmptyFileRemovesThePartAndItsBackup) {
    LoadModel();
    actor.SetAvatarBackupModel(Part::Weapon, "avatar/lsword.bundle");
    actor.ChangeAvatar(Part::Weapon, "avatar/sword.bundle", 1);
    EXPECT_TRUE(E(Part::Weapon).IsLoading());
    Settle();
    engine::GameObject* first = E(Part::Weapon).ElementObject.Get();
    ASSERT_TRUE(first);
    // The same file is already worn, so nothing is loaded or attached again and the new scale of 2
    // is dropped with the request: Scale stays 1 below.
    actor.ChangeAvatar(Part::Weapon, "avatar/sword.bundle", 2);
    EXPECT_FALSE(E(Part::Weapon).IsLoading());
    EXPECT_FALSE(actor.Avatar->NeedAttach());
    EXPECT_EQ(E(Part::Weapon).ElementObject.Get(), first);
    EXPECT_FLOAT_EQ(E(Part::Weapon).Scale, 1);

    // Removal takes effect within the call, so no frames are run before the checks.
    actor.ChangeAvatar(Part::Weapon, "", 1);
    EXPECT_FALSE(E(Part::Weapon).ElementObject);
    EXPECT_TRUE(E(Part::Weapon).ModelFile().empty());
    EXPECT_TRUE(E(Part::Weapon).BackupModelFile().empty());
}

TEST_F(Avatar, AFailedPartFallsBackToItsBackupOnceAndAFailedBackupLeavesItEmpty) {
    LoadModel();
    actor.SetAvatarBackupModel(Part::Back, "avatar/back.bundle");
    // The backup is named before this request, so it is known by the time the load fails.
    actor.ChangeAvatar(Part::Back, "avatar/missing.bundle", 1);
    Settle();
    ASSERT_TRUE(E(Part::Back).ElementObject);
    EXPECT_TRUE(E(Part::Back).UseBackupModel());
    EXPECT_EQ(E(Part::Back).ModelFile(), "avatar/back.bundle");  // the backup while it is in use

    actor.SetAvatarBackupModel(Part::LWeapon, "avatar/gone.bundle");
    // Both files are missing here. After the second failure no request stays open: the backup flag
    // is false again and the task id is back to 0.
    actor.ChangeAvatar(Part::LWeapon, "avatar/missing.bundle", 1);
    Settle();
    EXPECT_FALSE(E(Part::LWeapon).ElementObject);
    EXPECT_FALSE(E(Part::LWeapon).IsLoading());
    EXPECT_FALSE(E(Part::LWeapon).UseBackupModel());
    EXPECT_EQ(E(Part::LWeapon).LoadTaskId(), 0u);
}

TEST_F(Avatar, UnshieldingShowsThePartsDroppedWithTheModelAndThoseChangedWhileShielded) {
    LoadModel();
    actor.ChangeAvatar(Part::Weapon, "avatar/sword.bundle", 1);
    actor.ChangeAvatar(Part::Armour, "avatar/armour.bundle", 1);
    Settle();
    ASSERT_TRUE(E(Part::Weapon).ElementObject);

    // Shielding drops the model and the part instances but keeps the file names, which is what
    // lets the parts come back later.
    actor.SetShield(true);
    Frame();  // the model's destruction finishes at the end of the frame
    EXPECT_FALSE(actor.ActorObject);
    EXPECT_FALSE(E(Part::Weapon).ElementObject);
    EXPECT_EQ(E(Part::Weapon).ModelFile(), "avatar/sword.bundle");
    actor.ChangeAvatar(Part::Hair, "avatar/hair.bundle", 1);
    // There is no material to dye yet. The colour is kept with the element and has to reach
    // _DyeColor2 once the hair loads after unshielding.
    actor.Avatar->ChangeAvatarColor(Part::Hair, 2, kRed);
    Settle();
    EXPECT_FALSE(E(Part::Hair).ElementObject);  // only remembered while shielded
    EXPECT_FALSE(E(Part::Hair).IsLoading());

    actor.SetShield(false);
    Settle();
    ASSERT_TRUE(actor.ActorObject);
    engine::GameObject* sword = E(Part::Weapon).ElementObject.Get();
    ASSERT_TRUE(sword);
    EXPECT_TRUE(sword->ActiveSelf());
    // A rebuilt model has new bones, so the sword must hang under the bone the avatar finds now.
    EXPECT_EQ(sword->GetTransform()->parent(), actor.Avatar->GetAttachBone(Part::Weapon));
    ASSERT_TRUE(Root()->GetSharedMesh());
    EXPECT_EQ(Root()->GetSharedMesh()->subMeshCount(), 3);  // the armour's two and the hair's one
    ASSERT_TRUE(E(Part::Hair).ColorMaterial);
    EXPECT_EQ(E(Part::Hair).ColorMaterial->GetColor("_DyeColor2"), kRed);
    EXPECT_EQ(Root()->sharedMaterials()[2], E(Part::Hair).ColorMaterial);
}

TEST_F(Avatar, AFailedHairHidesEverySkinnedRendererAfterCombineAndAttach) {
    LoadModel();
    actor.ChangeAvatar(Part::Armour, "avatar/armour.bundle", 1);
    actor.ChangeAvatar(Part::Hair, "avatar/nohair.bundle", 1);  // no such bundle, no backup
    // The weapon adds attach work to the combine work, so the renderers must still be hidden after
    // both steps have run.
    actor.ChangeAvatar(Part::Weapon, "avatar/sword.bundle", 1);
    Settle();
    EXPECT_FALSE(E(Part::Hair).ElementObject);
    EXPECT_FALSE(actor.Avatar->NeedAttach());
    for (auto* r : Skinned()) EXPECT_FALSE(r->enabled) << r->GetGameObject()->GetName();
    // A working hair brings them back.
    actor.ChangeAvatar(Part::Hair, "avatar/hair.bundle", 1);
    // Again one combined and one attached part, this time to check that the renderers stay visible
    // after both steps.
    actor.ChangeAvatar(Part::Back, "avatar/back.bundle", 1);
    Settle();
    for (auto* r : Skinned()) EXPECT_TRUE(r->enabled) << r->GetGameObject()->GetName();
}

TEST_F(Avatar, AttachPartsSitOnTheirBonesWithTheirRotations) {
    LoadModel();
    // Each row gives a part, its file, the bone it must hang on and the local rotation expected
    // there; the weapons keep zero angles while face, ornament and back are turned.
    struct Case {
        Part part;
        const char* file;
        const char* bone;
        engine::Vector3 euler;
    } cases[] = {
        {Part::Weapon, "avatar/sword.bundle", "weapon_r", {0, 0, 0}},
        {Part::LWeapon, "avatar/lsword.bundle", "weapon_l", {0, 0, 0}},
        {Part::Face, "avatar/face.bundle", "Bip01 Head", {270, 90, 0}},
        {Part::Ornament, "avatar/orn.bundle", "Bip01 Head", {270, 90, 0}},
        {Part::Back, "avatar/back.bundle", "Bip01 Spine1", {270, 90, 0}},
    };
    // A scale of 2 differs from the usual 1, so the localScale check below proves that the
    // requested value arrived.
    for (const Case& c : cases) actor.ChangeAvatar(c.part, c.file, 2);
    Settle();
    for (const Case& c : cases) {
        engine::GameObject* go = E(c.part).ElementObject.Get();
        ASSERT_TRUE(go) << c.file;
        EXPECT_TRUE(go->ActiveSelf()) << c.file;
        ASSERT_TRUE(go->GetTransform()->parent()) << c.file;
        EXPECT_EQ(go->GetTransform()->parent()->GetGameObject()->GetName(), c.bone);
        EXPECT_EQ(go->GetTransform()->localPosition(), (engine::Vector3{0, 0, 0})) << c.file;
        EXPECT_EQ(go->GetTransform()->localScale(), (engine::Vector3{2, 2, 2})) << c.file;
        const engine::Vector3 e = go->GetTransform()->localEulerAngles();
        // The angles are read back from a rotation, so they are compared with a tolerance.
        EXPECT_NEAR(e.x, c.euler.x, 1e-3) << c.file;
        EXPECT_NEAR(e.y, c.euler.y, 1e-3) << c.file;
        EXPECT_NEAR(e.z, c.euler.z, 1e-3) << c.file;
        // An attached part takes over the layer of the bone it sits on.
        EXPECT_EQ(go->GetLayer(), go->GetTransform()->parent()->GetGameObject()->GetLayer());
        // Also holds for a part without an Animation component, where both sides are null.
        EXPECT_EQ(actor.Avatar->PartAnimation(c.part), go->GetComponent<engine::Animation>()) << c.file;
    }
}

TEST_F(Avatar, AMissingBoneLeavesThePartActiveInPlaceAndAnUnmatchedMeshBoneIsLogged) {
    // This model lacks the weapon's bone, so attaching has no parent to use.
    LoadModel("actor/nohand.bundle");
    actor.ChangeAvatar(Part::Weapon, "avatar/sword.bundle", 1);
    actor.ChangeAvatar(Part::Armour, "avatar/cape.bundle", 1);
    Settle();
    engine::GameObject* sword = E(Part::Weapon).ElementObject.Get();
    ASSERT_TRUE(sword);
    EXPECT_TRUE(sword->ActiveSelf());
    EXPECT_FALSE(sword->GetTransform()->parent());
    // With no bone the position is left alone, whereas an attached part is moved to zero.
    EXPECT_EQ(sword->GetTransform()->localPosition(), (engine::Vector3{5, 6, 7}));
    EXPECT_TRUE(actor.Avatar->PartAnimation(Part::Weapon));
    EXPECT_TRUE(Logged("OVAvatar.CombineMeshElements cant  match Bone [Bip01 Tail] in AvatarObject ["));
    // A mesh bone missing from the skeleton is left out of the bone list, yet the cape's single
    // sub-mesh is still combined.
    EXPECT_TRUE(Root()->bones().empty());
    EXPECT_EQ(Root()->GetSharedMesh()->subMeshCount(), 1);
}

TEST_F(Avatar, ColoursOnlyForArmourHairAndOrnamentAndIndicesOneToThree) {
    LoadModel();
    for (auto [p, f] : {std::pair{Part::Armour, "avatar/armour.bundle"},
                        {Part::Weapon, "avatar/sword.bundle"},
                        {Part::Ornament, "avatar/orn.bundle"}})
        actor.ChangeAvatar(p, f, 1);
    Settle();
    // These five parts take no dye, whether a file is loaded for them or not.
    for (Part p : {Part::Weapon, Part::Face, Part::Back, Part::LWeapon, Part::Carry})
        actor.Avatar->ChangeAvatarColor(p, 1, kRed);
    EXPECT_EQ(E(Part::Weapon).CustomColors()[0], OVAvatarElement::ClearColor);
    // Values just below and above the range, and a negative one. All stored colours are then
    // checked, so a wrong index cannot slip into a neighbouring slot.
    for (int index : {0, 4, -1}) actor.Avatar->ChangeAvatarColor(Part::Armour, index, kRed);
    for (const Color& c : E(Part::Armour).CustomColors()) EXPECT_EQ(c, OVAvatarElement::ClearColor);
    // 3 is the highest valid index and goes to _DyeColor3.
    actor.Avatar->ChangeAvatarColor(Part::Ornament, 3, kRed);
    EXPECT_EQ(E(Part::Ornament).ColorMaterial->GetColor("_DyeColor3"), kRed);
}

TEST_F(Avatar, APooledInstanceGetsItsRecordedDyesBeforeTheCustomOnes) {
    LoadModel();
    actor.ChangeAvatar(Part::Armour, "avatar/armour.bundle", 1);
    Settle();
    // The record is kept under the file path and holds the dyes as the fresh instance had them; an
    // empty path has no record.
    auto record = OVAvatarInitManager::Instance().GetAvatarInit("avatar/armour.bundle");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->ClothColor, kBlue);
    EXPECT_FALSE(OVAvatarInitManager::Instance().GetAvatarInit(""));
    engine::GameObject* first = E(Part::Armour).ElementObject.Get();
    // Kept in a variable because the same material is read again after the instance has been
    // through the pool.
    auto mat = E(Part::Armour).ColorMaterial;
    mat->SetColor("_DyeColor1", {0, 1, 0, 1});  // worn colours the pool must not hand on
    mat->SetColor("_DyeColor3", {0, 1, 0, 1});

    // One custom dye is enough to have all three custom colours written on reload, so _DyeColor1
    // ends up clear and not at the recorded blue.
    actor.Avatar->ChangeAvatarColor(Part::Armour, 2, kRed);
    actor.Avatar->ResetModel();  // the instance goes to the pool, the files and colours stay
    // No frames follow: an instance taken from the pool is in place as soon as Reload returns.
    actor.Avatar->Reload();
    EXPECT_EQ(E(Part::Armour).ElementObject.Get(), first);  // taken from the pool
    EXPECT_EQ(mat->GetColor("_DyeColor2"), kRed);
    // Custom colours are applied in full, the clear ones too, after the record's.
    EXPECT_EQ(mat->GetColor("_DyeColor1"), OVAvatarElement::ClearColor);
}

TEST_F(Avatar, TwoPartsOfOneFileShareOneRecordAndTheNewestFreshInstanceWritesIt) {
    LoadModel();
    actor.ChangeAvatar(Part::Armour, "avatar/armour.bundle", 1);
    Settle();
    auto first = OVAvatarInitManager::Instance().GetAvatarInit("avatar/armour.bundle");
    const std::size_t count = OVAvatarInitManager::Instance().Count();
    // A second actor is needed because the first one's instance is in use, which forces a fresh
    // instantiation of the same file instead of a pooled one.
    OVActorNPC other;
    other.ModelFile = "actor/skel.bundle";
    other.InitModel();
    other.ChangeAvatar(Part::Armour, "avatar/armour.bundle", 1);  // the first still wears its instance
    // Settle drives only the fixture's actor, so the second one gets its own loop, limited to 30
    // frames.
    for (int i = 0; i < 30 && (other.Avatar->IsLoading() || other.Loading); ++i) {
        other.Update();
        Frame();
    }
    ASSERT_TRUE(other.Avatar->Element(Part::Armour)->ElementObject);
    auto second = OVAvatarInitManager::Instance().GetAvatarInit("avatar/armour.bundle");
    EXPECT_NE(second, first);  // replaced by the newer instantiation
    // The new record takes the place of the old one under the same path, so the number of records
    // does not grow.
    EXPECT_EQ(OVAvatarInitManager::Instance().Count(), count);
    EXPECT_FALSE(OVAvatarInitManager::Instance().GetAvatarInit("avatar/armour"));  // the exact path only
    // The fixture does not know this actor, so it is released here, before TearDown releases the
    // pool.
    other.Release();
}

TEST_F(Avatar, APooledNoReplaceShaderKeepsItsShaderAndGetsTheRecordedDyes) {
    engine::BundleWriter w("avatar/veil.bundle");
    engine::PrefabNode root = Node("veil");
    root.components.push_back({"MeshRenderer", {{"materials", {{{"$ref", "veil_m"}}}}}});
    w.AddPrefab("veil", root);
    // The shader entry must carry the same name as the material's shader below, and "veil_m" must
    // match the reference in the renderer.
    w.AddObject(ovtest::AvatarShaderEntry("Custom/NoReplace_Veil"));
    w.AddMaterial("veil_m", "Custom/NoReplace_Veil", {{"colors", {{"_DyeColor1", {0, 0, 1, 1}}}}});
    Write(w, "avatar/veil.bundle");
    // With an actor shader available for replacement, an unchanged shader name later shows that
    // this material was left out of it.
    mgr().ActorShader = std::make_shared<engine::Shader>(kDye);
    LoadModel();
    actor.ChangeAvatar(Part::Ornament, "avatar/veil.bundle", 1);
    Settle();
    auto mat = E(Part::Ornament).ColorMaterial;
    // Stands for a colour worn before pooling; the reload has to bring back the blue from the
    // bundle. No custom colour is set in this test.
    mat->SetColor("_DyeColor1", kRed);
    actor.Avatar->ResetModel();
    actor.Avatar->Reload();
    EXPECT_EQ(mat->shaderName, "Custom/NoReplace_Veil");
    EXPECT_EQ(mat->GetColor("_DyeColor1"), kBlue);
    mgr().ActorShader.reset();
}

TEST_F(Avatar, APendingEmotionPlaysWhenTheFaceIsReadyAndAgainAfterAReload) {
    LoadModel();
    // Asked for before a face exists, so the request must wait; its 3 turns up below as the layer
    // of the "smile" state.
    actor.Avatar->ChangeEmoji("smile", 3, 1);
    actor.ChangeAvatar(Part::Face, "avatar/face.bundle", 1);
    Settle();
    OVAvatarFace* face = actor.Avatar->Face();
    ASSERT_TRUE(face->FaceAnimation());
    EXPECT_EQ(face->FaceAnimation()->GetState("idle")->layer, 0);
    EXPECT_EQ(face->FaceAnimation()->GetState("idle")->wrapMode, engine::WrapMode::Loop);
    EXPECT_EQ(face->FaceAnimation()->GetState("smile")->layer, 3);
    EXPECT_TRUE(face->FaceAnimation()->IsPlaying("smile"));

    // A new face file brings a new Animation, and the pending emotion has to be played on that one
    // too.
    actor.ChangeAvatar(Part::Face, "avatar/face2.bundle", 1);
    Settle();
    ASSERT_TRUE(face->FaceAnimation());
    // rfind from position 0 is a prefix test, so the instance name may have more after "face2".
    EXPECT_EQ(face->FaceAnimation()->GetGameObject()->GetName().rfind("face2", 0), 0u);
    EXPECT_TRUE(face->FaceAnimation()->IsPlaying("smile"));
    EXPECT_EQ(face->PendingEmotion(), "smile");

    // An emotion the face lacks does nothing; a reset forgets the pending one.
    actor.Avatar->ChangeEmoji("cry", 3, 1);
    EXPECT_TRUE(face->FaceAnimation()->IsPlaying("smile"));
    actor.Avatar->ResetModel();
    EXPECT_TRUE(face->PendingEmotion().empty());
}

TEST_F(Avatar, AnEmojiAskedForBeforeTheOrnamentLoadsIsShownAndOutlivesModelChanges) {
    LoadModel();
    actor.Avatar->ChangeTextureTile(Part::Ornament, "sad");
    // Comes after the ornament's request, so if it were not ignored the emotion would read "happy"
    // below.
    actor.Avatar->ChangeTextureTile(Part::Face, "happy");  // not the ornament: ignored
    actor.ChangeAvatar(Part::Ornament, "avatar/orn.bundle", 1);
    Settle();
    OVFaceEmotion* e = actor.Avatar->Ornament()->FaceEmotion();
    ASSERT_TRUE(e);
    EXPECT_EQ(e->CurEmotion(), "sad");
    // The emotion is shown by shifting the texture: "sad" starts halfway across.
    EXPECT_EQ(e->GetMaterial()->mainTextureOffset().x, 0.5f);
    actor.Avatar->ResetModel();
    // Unlike the face's pending emotion, the ornament's one survives ResetModel.
    EXPECT_EQ(actor.Avatar->Ornament()->Emotion(), "sad");
}

TEST_F(Avatar, OverridesRimAndOutlineReachTheAttachPartsAndComeBackWhenCleared) {
    LoadModel();
    actor.ChangeAvatar(Part::Weapon, "avatar/sword.bundle", 1);
    actor.ChangeAvatar(Part::Armour, "avatar/armour.bundle", 1);
    Settle();
    auto sword = E(Part::Weapon).ColorMaterial;
    auto armour = E(Part::Armour).ColorMaterial;
    ASSERT_TRUE(sword && armour);
    actor.SetMaterialFloat("_Gloss", 0.9f);
    EXPECT_FLOAT_EQ(sword->GetFloat("_Gloss"), 0.9f);
    // The combined renderer carries the armour's own material: it takes the model's override.
    EXPECT_FLOAT_EQ(armour->GetFloat("_Gloss"), 0.9f);
    // Clearing gives each material its own earlier value back, 0.5 for the sword and 0 for the
    // armour, not one common default.
    actor.ClearMaterialFloat("_Gloss");
    EXPECT_FLOAT_EQ(sword->GetFloat("_Gloss"), 0.5f);
    EXPECT_FLOAT_EQ(armour->GetFloat("_Gloss"), 0.0f);

    // An override in force reaches a part attached later.
    actor.SetMaterialFloat("_Gloss", 0.7f);
    actor.ChangeAvatar(Part::Back, "avatar/back.bundle", 1);
    Settle();
    EXPECT_FLOAT_EQ(E(Part::Back).ColorMaterial->GetFloat("_Gloss"), 0.7f);

    actor.SetFlashRimColor({1, 1, 1, 1}, 8, 0, 0, 1, 0, false);
    // The 0.5 passed here halves the rim power of 8 set above, which gives the 4 checked below.
    actor._SetRimColorParam(1, 0.5f, 0, 0);
    EXPECT_EQ(sword->GetColor("_RimColor"), (Color{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(sword->GetFloat("_RimPower"), 4);

    // A global setting: it takes effect on the materials through SetRenderActorOutline and is set
    // back to true at the end for the tests that follow.
    OVSettings::Instance().RenderActorOutline = false;
    actor.SetRenderActorOutline();
    EXPECT_FALSE(sword->GetShaderPassEnabled("Always"));
    EXPECT_FALSE(Root()->sharedMaterials()[0]->GetShaderPassEnabled("Always"));
    OVSettings::Instance().RenderActorOutline = true;
}

TEST_F(Avatar, TheSceneDumpShowsOneCombinedRendererAndTheWeaponUnderItsBone) {
    LoadModel();
    actor.ChangeAvatar(Part::Armour, "avatar/armour.bundle", 1);
    actor.ChangeAvatar(Part::Hair, "avatar/hair.bundle", 1);
    actor.ChangeAvatar(Part::Weapon, "avatar/sword.bundle", 1);
    Settle();
    const json dump = engine::scenedump::All();
    int skinned = 0;
    std::string weaponPath;
    for (const json& scene : dump["scenes"])
        for (const json& o : scene["objects"]) {
            // Looked up before the name filter below, so the weapon is found wherever it sits in
            // the dump.
            if (o["path"].get<std::string>().ends_with("/weapon_r/" + E(Part::Weapon).ElementObject->GetName()))
                weaponPath = o["path"];
            // Only objects under the actor's root count, which leaves out part instances lying
            // elsewhere in the scene.
            if (!o["path"].get<std::string>().starts_with(actor.ActorObject->GetName())) continue;
            for (const json& c : o["components"]) {
                if (c["type"] != "SkinnedMeshRenderer") continue;
                ++skinned;
                EXPECT_EQ(c["fields"]["subMeshCount"], 3);
                EXPECT_EQ(c["fields"]["materialIds"][0], E(Part::Armour).ColorMaterial->GetInstanceID());
                EXPECT_EQ(c["fields"]["materialIds"][2], E(Part::Hair).ColorMaterial->GetInstanceID());
                EXPECT_EQ(c["fields"]["bones"].size(), 3u);
            }
        }
    // Besides ruling out a second renderer, this proves that the checks inside the loop ran at
    // all.
    EXPECT_EQ(skinned, 1);
    EXPECT_NE(weaponPath.find("Bip01 R Hand/weapon_r/"), std::string::npos) << weaponPath;
}

TEST_F(Avatar, PartsOfAModelShownInTheUiTakeTheUiRendererSettings) {
    // Set before the model loads, so the weapon is attached to an actor already marked as a UI
    // one.
    actor.Type = EActorType::ActorUI;
    LoadModel();
    actor.ChangeAvatar(Part::Weapon, "avatar/sword.bundle", 1);
    Settle();
    engine::Renderer* r = E(Part::Weapon).Renderer.Get();
    ASSERT_TRUE(r);
    EXPECT_EQ(r->shadowCastingMode, 0);
    EXPECT_FALSE(r->receiveShadows);
    EXPECT_EQ(r->lightProbeUsage, 1);
    EXPECT_EQ(r->reflectionProbeUsage, 0);
    EXPECT_EQ(E(Part::Weapon).ColorMaterial->GetInt("_IsUIActor"), 1);
}

TEST(AvatarPlain, LogInfoWithoutPartsListsEightEmptyEntries) {
    // The log has to exist before LogInfo writes to it, as the test reads its lines back.
    OVLogManager::Instance().InitUILog();
    OVAvatar avatar;
    avatar.LogInfo();
    std::string expected;
    // The entries are joined into one string, so order and separators must match and all eight
    // must stand in a single line.
    for (const char* n : {"Weapon", "Armour", "Hair", "Face", "Ornament", "Back", "LWeapon", "Carry"})
        expected += std::string("Part : ") + n + ", ModelFile : , GameObject : null; ";
    bool found = false;
    for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines())
        found = found || line.find(expected) != std::string::npos;
    EXPECT_TRUE(found);
    // The answer is the text "null", not a null pointer, both for a part that is combined and for
    // a value outside the list.
    EXPECT_STREQ(OVAvatar::BonePath(Part::Armour), "null");
    EXPECT_STREQ(OVAvatar::BonePath(static_cast<Part>(9)), "null");
    EXPECT_FALSE(avatar.Element(static_cast<Part>(8)));
}

TEST(AvatarPlain, DestroyAnswersWhetherThePoolRefusedTheInstance) {
    OVLogManager::Instance().InitUILog();
    // There is no fixture here, so the test starts and releases the pool itself.
    OVGameObjectPoolManager::Instance().Init();
    auto* unnamed = engine::GameObject::Create("loose");
    // An empty file name makes the pool log a warning with the object's name, but the answer is
    // still false; only the null object below gives true.
    EXPECT_FALSE(OVAvatar::Destroy(unnamed, ""));
    EXPECT_FALSE(OVAvatar::Destroy(engine::GameObject::Create("kept"), "avatar/x.bundle"));
    EXPECT_TRUE(OVAvatar::Destroy(nullptr, "avatar/x.bundle"));
    bool warned = false;
    for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines())
        warned = warned || line.find("PutGameObject exception : loose") != std::string::npos;
    EXPECT_TRUE(warned);
    OVGameObjectPoolManager::Instance().Release();
}

}  // namespace
