// The actor preview on a dialog node: its private actor loading a real model bundle, clips asked
// before and after the load, the dialog clip rules, the effect ring, the pose with and without a
// mount, switchable backdrops arriving in either order, and the exchange of two previews.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "actors/OVActorUI.h"
#include "effects/OVEffectManager.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "tests/ui/uimethods/UIMethodsFixture.h"
#include "ui/widgets/UIActorModel.h"

namespace {

using ovtest::MethodNode;
using P = OVActorAnimation::AnimationPriority;

// Every test follows the same path: a script call through Run or Eval acts on one of the nodes
// from Nodes(), frames are stepped until the bundle it asked for has arrived, and the outcome is
// read from the C++ widget, its private actor or the effect manager. The bundles and the effect
// table are written anew in SetUp, so clip lengths, wrap modes and effect ids used by the tests
// must match what is written there. The effect manager is a singleton, which is why the previews
// have to be gone before the base fixture is torn down.
class UIActorPreview : public ovtest::UIMethodsTest {
protected:
    void SetUp() override {
        UIMethodsTest::SetUp();
        // The lengths matter to the tests: they count frames until the 1 s talk is over, so a
        // longer talk would need more frames there.
        WriteModel("actor/hero.bundle", "hero", {{"idle", 0.5f}, {"u_idle", 0.5f}, {"talk", 1}, {"wave", 0.5f}});
        WriteModel("actor/horse.bundle", "horse", {{"gallop", 0.5f}});
        WriteModel("scene/a.bundle", "a", {});
        for (const char* backdrop : {"b", "c", "d"})
            WriteModel(std::string("scene/") + backdrop + ".bundle", backdrop, {});
        // The stream is an unnamed temporary, destroyed at the end of this statement. That flushes
        // and closes the file before LoadFromXml opens it; a named stream would still be holding
        // its text.
        std::ofstream(dir.Join("effects.cfg"))
            << "<r>" << Effect(5) << Effect(6) << Effect(7) << Effect(8) << Effect(9) << "</r>";
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against an
        // empty effect table.
        ASSERT_TRUE(OVEffectManager::Instance().LoadFromXml(dir.Join("effects.cfg")));
    }
    // A lookup that gives null is passed over, because a test may have destroyed its node already,
    // as the body effect test does with preview.
    void TearDown() override {
        // The previews release their actors while the managers they use are still there.
        for (const char* node : {"preview", "preview2", "other"})
            if (engine::GameObject* go = Object(node)) engine::Object::DestroyImmediate(go);
        UIMethodsTest::TearDown();
    }
    static std::string Effect(int id) { return "<Effect><ID>" + std::to_string(id) + "</ID><Life>100</Life></Effect>"; }
    // Builds a one-node prefab. With clips it gets an Animation that does not start by itself, so
    // a clip that plays was started by the preview; with an empty map, as for the backdrops, it
    // gets no Animation at all.
    void WriteModel(const std::string& file, const std::string& name, const std::map<std::string, float>& clips) {
        engine::BundleWriter w(file);
        engine::PrefabNode root;
        root.name = name;
        if (!clips.empty()) {
            nlohmann::json refs = nlohmann::json::array();
            // Each reference holds a clip name, which has to be the name passed to
            // AddAnimationClip below.
            for (const auto& [clip, length] : clips) refs.push_back({{"$ref", clip}});
            root.components.push_back({"Animation", {{"clips", refs}, {"playAutomatically", false}}});
        }
        w.AddPrefab(name, root);
        // Only talk is written as Once and ends by itself. The others loop, so a test that waits
        // for a clip to end has to use talk.
        for (const auto& [clip, length] : clips)
            w.AddAnimationClip(clip, length, clip == "talk" ? engine::WrapMode::Once : engine::WrapMode::Loop);
        WriteBundle(w, file);
    }
    // preview and preview2 have the same fields, so the backdrop test can try each arrival order
    // on an untouched widget. other has an actor point only: no effect slots and no scene node,
    // which makes it the case for ignored calls, and also the partner for the exchange.
    std::vector<engine::PrefabNode> Nodes() const override {
        const nlohmann::json fields = {
            {"actorPoint", "point"}, {"effectPoint", "fx"}, {"MultiEffectMaxCount", 3}, {"SceneWidthLengthRatio", 0.5}};
        return {
            MethodNode("preview", {{"UIActorModel", fields}},
                       {MethodNode("point"), MethodNode("fx"),
                        MethodNode("camera", {}, {MethodNode("scene"), MethodNode("leftweapon_point")})}),
            MethodNode("preview2", {{"UIActorModel", fields}},
                       {MethodNode("point"), MethodNode("fx"), MethodNode("camera", {}, {MethodNode("scene")})}),
            MethodNode("other", {{"UIActorModel", {{"actorPoint", "point"}}}}, {MethodNode("point")}),
        };
    }
    UIActorModel* Preview(const char* path = "preview") const { return Component<UIActorModel>(path); }
    // Valid only while the preview has its actor. After the quit message actor() is null, so this
    // must not be used there.
    OVActorAnimation* Anim() const { return Preview()->actor()->ActorAnimation.get(); }
    // Steps frames until the preview's model is there.
    void LoadModel(const char* path = "preview") {
        // Stops at the first frame with a model and gives up after 30. The assertion below leaves
        // this helper only, so the calling test still goes on after a failed load.
        for (int i = 0; i < 30 && !Preview(path)->ActorObject(); ++i) Frame();
        ASSERT_NE(Preview(path)->ActorObject(), nullptr) << ::testing::PrintToString(ErrorLines());
    }
};

// A clip asked for without a model can only be remembered. The test follows it from the request,
// where m_layer reads 0 and nothing plays, to the load, where it starts on the Normal layer and
// m_layer is raised to match.
TEST_F(UIActorPreview, AClipAskedBeforeTheLoadStartsAfterItAtPriorityThree) {
    UIActorModel* p = Preview();
    ASSERT_NE(p->actor(), nullptr);
    EXPECT_FLOAT_EQ(p->SceneWidthLengthRatio, 0.5f);
    EXPECT_EQ(p->actor()->Type, EActorType::ActorUI);
    EXPECT_FALSE(p->actor()->NeedUpdateY);
    // Both calls go in one script with no frame between them, so the clip is asked for while the
    // model is still on its way.
    Run("N('preview'):SetActorModel('actor/hero.bundle') N('preview'):PlayActorAnimation('wave', 0, 2)");
    EXPECT_EQ(Eval("N('preview'):IsPlayingActorAnimation('wave')"), "false") << "only stored before the load";
    EXPECT_EQ(p->m_layer, 0);
    LoadModel();
    EXPECT_EQ(Eval("N('preview'):IsPlayingActorAnimation('wave')"), "true");
    ASSERT_NE(Anim()->GetState("wave"), nullptr);
    EXPECT_EQ(Anim()->GetState("wave")->layer, static_cast<int>(P::Normal));
    EXPECT_EQ(p->m_layer, static_cast<int>(P::Normal)) << "the raised priority stays stored";
    EXPECT_EQ(Anim()->CrossFadeTime, 0) << "cross-fade off";

    // The arriving model is hung under the actor point, moved to layer 12 and turned half round.
    // The angle is compared with a tolerance, the position exactly.
    engine::Transform* t = p->ActorObject()->GetTransform();
    EXPECT_EQ(t->parent(), Object("preview/point")->GetTransform());
    EXPECT_EQ(p->ActorObject()->GetLayer(), 12);
    EXPECT_NEAR(t->localEulerAngles().y, 180, 1e-3);
    EXPECT_EQ(t->localPosition(), (engine::Vector3{0, 0, 0}));

    // The same file again reloads nothing and keeps the clip; another file forgets it.
    Run("N('preview'):SetActorModel('actor/hero.bundle')");
    EXPECT_EQ(p->m_anim, "wave");
}

// Follows three requests: talk starts on the Highest layer, u_idle is dropped while talk runs, and
// the same u_idle request is taken once talk has ended. What the widget remembers in m_anim shows
// which request was accepted.
TEST_F(UIActorPreview, DialogClipsWaitForTheLastToEnd) {
    Run("N('preview'):SetActorModel('actor/hero.bundle')");
    LoadModel();
    Run("N('preview'):PlayAnimationWhenDialog('talk', 0)");
    ASSERT_TRUE(Anim()->IsPlaying("talk"));
    EXPECT_EQ(Anim()->GetState("talk")->layer, static_cast<int>(P::Highest));
    EXPECT_TRUE(Preview()->actor()->NeedDynamicAnim);

    Run("N('preview'):PlayAnimationWhenDialog('u_idle', 0)");
    EXPECT_EQ(Preview()->m_anim, "talk") << "ignored while the dialog clip plays";
    // u_idle could be playing for another reason, so this fails only if it plays, sits on the
    // Lowest layer and is also the last remembered name. The order matters: GetState is
    // dereferenced only when IsPlaying was true.
    EXPECT_FALSE(Anim()->IsPlaying("u_idle") && Anim()->GetState("u_idle")->layer == static_cast<int>(P::Lowest) &&
                 Preview()->m_lastAnimationName == "u_idle");

    Frames(12);  // the 1 s clip is over
    // Stops the test if 12 frames did not cover the clip, which needs about a twelfth of a second
    // per frame. Otherwise the next request would be dropped again and the failures below would
    // mislead.
    ASSERT_FALSE(Anim()->IsPlaying("talk"));
    Run("N('preview'):PlayAnimationWhenDialog('u_idle', 0)");
    EXPECT_TRUE(Anim()->IsPlaying("u_idle"));
    // Both dialog calls pass 0, yet talk went to Highest and u_idle goes to Lowest, so the layer
    // is not simply the number passed.
    EXPECT_EQ(Preview()->m_layer, static_cast<int>(P::Lowest));
    EXPECT_EQ(Preview()->m_wrapMode, static_cast<int>(engine::WrapMode::Loop));

    // With a Loop clip stored the until-last-ends form does nothing at all.
    Run("N('preview'):PlayActorAnimationUntilLastAnimEnd('wave', 3, 2)");
    // Gives a delayed start time to show itself before the check that nothing started.
    Frames(2);
    EXPECT_FALSE(Anim()->IsPlaying("wave"));
    EXPECT_EQ(Preview()->m_anim, "u_idle");
}

// The counterpart of the looping case above: the stored clip is talk, which does end, so wave is
// accepted and held back until then. Once started, wave leaves m_anim empty instead of being
// remembered.
TEST_F(UIActorPreview, UntilLastEndsWaitsForTheDialogClipThenForgetsTheClip) {
    Run("N('preview'):SetActorModel('actor/hero.bundle')");
    LoadModel();
    Run("N('preview'):PlayAnimationWhenDialog('talk', 0) N('preview'):PlayActorAnimationUntilLastAnimEnd('wave', 3, "
        "2)");
    // 3 frames here and 10 below make 13, one more than the dialog test needs to see talk out.
    Frames(3);
    EXPECT_FALSE(Anim()->IsPlaying("wave")) << "talk still plays";
    Frames(10);
    EXPECT_TRUE(Anim()->IsPlaying("wave"));
    EXPECT_EQ(Preview()->m_anim, "") << "not replayed after a re-enable or reload";
}

TEST_F(UIActorPreview, TheRingKeepsTheNewestThreeEffects) {
    OVEffectManager& effects = OVEffectManager::Instance();
    // Slots fill in turn: 5, 6 and 7 go to slots 0, 1 and 2, then 8 replaces 5 in slot 0 and 9
    // replaces 6 in slot 1. That leaves 8, 9, 7.
    Run("for _, id in ipairs({5, 6, 7, 8, 9}) do N('preview'):PlayMultiEffect(id) end");
    // A copy, because StopMultiEffect sets the widget's own ids to 0 and the old ids are still
    // needed to look the effects up afterwards.
    const std::vector<std::int32_t> ring = Preview()->m_MultiEffectInstanceIDs;
    ASSERT_EQ(ring.size(), 3u);
    // Fatal on purpose: the ids are looked up and dereferenced below.
    for (std::int32_t id : ring) ASSERT_GT(id, 0);
    // Slots 0 and 1 hold the 4th and 5th effects, slot 2 the 3rd: the oldest went first.
    EXPECT_EQ(effects.GetEffect(ring[0])->EffectData()->Id, 8);
    EXPECT_EQ(effects.GetEffect(ring[1])->EffectData()->Id, 9);
    EXPECT_EQ(effects.GetEffect(ring[2])->EffectData()->Id, 7);
    // The index names the slot to be written next, which now holds the oldest effect, 7.
    EXPECT_EQ(Preview()->multiEffectIndex, 2);
    EXPECT_EQ(effects.GetEffect(ring[0])->AttachPoint, Object("preview/fx")->GetTransform());

    Run("N('preview'):StopMultiEffect()");
    for (std::size_t i = 0; i < ring.size(); ++i) {
        EXPECT_EQ(effects.GetEffect(ring[i]), nullptr);
        EXPECT_EQ(Preview()->m_MultiEffectInstanceIDs[i], 0);
    }
    // The index stood at 2 before the stop, so landing in slot 0 shows that stopping also starts
    // the ring over.
    Run("N('preview'):PlayMultiEffect(5)");
    EXPECT_GT(Preview()->m_MultiEffectInstanceIDs[0], 0) << "the next effect goes to slot 0";
    Run("N('other'):PlayMultiEffect(5)");  // no ring slots: ignored
    EXPECT_TRUE(Preview("other")->m_MultiEffectInstanceIDs.empty());
}

// An effect started before the model is there has to be replaced when the model comes. The test
// keeps both instance ids to show that the first is stopped and the second differs from it in
// layer and scale.
TEST_F(UIActorPreview, TheBodyEffectPlaysAgainOnTheUIModelLayerWhenTheModelArrives) {
    OVEffectManager& effects = OVEffectManager::Instance();
    // The script gets 0 back although an effect has started, so the instance id is read from the
    // widget.
    EXPECT_EQ(Eval("N('preview'):PlayEffect(5, false)"), "0");
    const std::int32_t first = Preview()->m_EffectInstanceID;
    ASSERT_GT(first, 0);
    EXPECT_FALSE(effects.GetEffect(first)->IsUseUIModelLayer);
    // The scale is set before the model exists and has to reach both the model and the replayed
    // effect on arrival.
    Run("N('preview'):SetActorScale(2) N('preview'):SetActorModel('actor/hero.bundle')");
    LoadModel();
    const std::int32_t second = Preview()->m_EffectInstanceID;
    EXPECT_EQ(effects.GetEffect(first), nullptr) << "the first instance is stopped";
    ASSERT_NE(effects.GetEffect(second), nullptr);
    EXPECT_TRUE(effects.GetEffect(second)->IsUseUIModelLayer);
    EXPECT_EQ(effects.GetEffect(second)->NewScale, (engine::Vector3{2, 2, 2}));
    EXPECT_EQ(Preview()->ActorObject()->GetTransform()->localScale(), (engine::Vector3{2, 2, 2}));

    // PlayAnimationWhenDialog's effect defaults to the UI model layer.
    Run("N('preview'):PlayEffect(6)");
    EXPECT_TRUE(effects.GetEffect(Preview()->m_EffectInstanceID)->IsUseUIModelLayer);
    // Destruction stops what the preview played.
    const std::int32_t body = Preview()->m_EffectInstanceID;
    // The id was saved above because the widget holding it goes with the node.
    engine::Object::DestroyImmediate(Object("preview"));
    EXPECT_EQ(effects.GetEffect(body), nullptr);
}

// Zero is treated differently in the two states: a model standing alone keeps its old scale, while
// a mount really shrinks to nothing.
TEST_F(UIActorPreview, ScaleZeroLeavesAnUnmountedModelAndScalesAMountToZero) {
    Run("N('preview'):SetActorModel('actor/hero.bundle')");
    LoadModel();
    engine::Transform* model = Preview()->ActorObject()->GetTransform();
    Run("N('preview'):SetActorScale(0)");
    EXPECT_EQ(Eval("N('preview'):GetActorScale()"), "0");
    EXPECT_EQ(model->localScale(), (engine::Vector3{1, 1, 1})) << "stored, not applied";

    // Scale and offset are given before the mount has loaded, so they must be kept and applied to
    // it on arrival.
    Run("N('preview'):SetActorScale(1.5) N('preview'):SetMountOffset(0, 1, 0) N('preview'):Mount('actor/horse.bundle', "
        "'')");
    EXPECT_TRUE(Preview()->hasMount);
    // The model is already loaded, so only the mount still on its way makes this false.
    EXPECT_FALSE(Preview()->IsAllObjectLoaded());
    for (int i = 0; i < 30 && !Preview()->ActorMountObject(); ++i) Frame();
    engine::GameObject* mount = Preview()->ActorMountObject();
    ASSERT_NE(mount, nullptr);
    EXPECT_TRUE(Preview()->IsAllObjectLoaded());
    EXPECT_EQ(mount->GetTransform()->parent(), Object("preview/point")->GetTransform());
    EXPECT_EQ(mount->GetTransform()->localScale(), (engine::Vector3{1.5f, 1.5f, 1.5f}));
    EXPECT_EQ(mount->GetTransform()->localPosition(), (engine::Vector3{0, 1, 0}));
    EXPECT_NEAR(mount->GetTransform()->localEulerAngles().y, 180, 1e-3);
    Run("N('preview'):SetActorScale(0)");
    EXPECT_EQ(mount->GetTransform()->localScale(), (engine::Vector3{0, 0, 0}));

    // The scale is changed while mounted and must be found on the model after UnMount. The model
    // pointer taken at the start still serves, since mounting moves the model and does not replace
    // it.
    Run("N('preview'):SetActorScale(2) N('preview'):UnMount()");
    EXPECT_FALSE(Preview()->hasMount);
    EXPECT_EQ(model->parent(), Object("preview/point")->GetTransform());
    EXPECT_EQ(model->localScale(), (engine::Vector3{2, 2, 2}));
}

TEST_F(UIActorPreview, TwoSwitchableBackdropsTheLastToArriveStaysVisible) {
    // Both asked shown before either arrives, answered in either order (one preview each).
    // (preview, asked first, asked second, arriving first): bundles are cached once loaded, so
    // each order has bundles of its own.
    struct Case {
        const char* node;
        const char *askedFirst, *askedSecond, *arrivesFirst;
    };
    // On preview, a is asked first and arrives first, so b stays visible. On preview2, c is asked
    // first but d arrives first, so c stays. Arrival decides, not the order of asking.
    const Case cases[] = {{"preview", "a", "b", "a"}, {"preview2", "c", "d", "d"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        auto path = [](const char* x) { return std::string("scene/") + x + ".bundle"; };
        const std::string a = path(c.askedFirst), b = path(c.askedSecond);
        // For preview2, first is d's path, which differs from a (c's path), so second becomes c's
        // path.
        const std::string first = path(c.arrivesFirst), second = first == a ? b : a;
        const std::string n = c.node;
        UIActorModel* p = Preview(c.node);
        // Both loads are held before they are asked for, so neither can finish early and the
        // releases below alone set the order.
        HoldLoad(a);
        HoldLoad(b);
        Run("N('" + n + "'):SetMultiSceneModel('" + a + "', true) N('" + n + "'):SetMultiSceneModel('" + b +
            "', true)");
        Frames(2);
        EXPECT_EQ(p->multiSceneObject(a), nullptr);
        EXPECT_EQ(p->multiSceneObject(b), nullptr);
        ReleaseLoad(first);
        for (int i = 0; i < 20 && !p->multiSceneObject(first); ++i) Frame();
        engine::GameObject* one = p->multiSceneObject(first);
        ASSERT_NE(one, nullptr);
        EXPECT_TRUE(one->ActiveSelf()) << "wanted shown";
        EXPECT_EQ(one->GetTransform()->parent(), Object(n + "/camera/scene")->GetTransform());
        ReleaseLoad(second);
        for (int i = 0; i < 20 && !p->multiSceneObject(second); ++i) Frame();
        engine::GameObject* two = p->multiSceneObject(second);
        ASSERT_NE(two, nullptr);
        EXPECT_TRUE(two->ActiveSelf()) << "the last to arrive stays visible";
        EXPECT_FALSE(one->ActiveSelf()) << "the earlier one is hidden";
        EXPECT_FALSE(p->multiSceneWanted(first));

        // Showing a loaded one again hides the other; hiding needs no load.
        Run("N('" + n + "'):SetMultiSceneModel('" + first + "', true)");
        // Switching only changes the active flags and keeps both objects, so the pointers taken
        // earlier remain good.
        EXPECT_TRUE(one->ActiveSelf());
        EXPECT_FALSE(two->ActiveSelf());
        // Hiding the shown backdrop does not bring the other one back.
        Run("N('" + n + "'):SetMultiSceneModel('" + first + "', false)");
        EXPECT_FALSE(one->ActiveSelf());
        EXPECT_FALSE(two->ActiveSelf());
    }
}

TEST_F(UIActorPreview, TheSingleBackdropIgnoresItsCurrentPath) {
    Run("N('preview'):SetSceneModel('scene/a.bundle')");
    for (int i = 0; i < 20 && !Preview()->sceneObject(); ++i) Frame();
    engine::GameObject* a = Preview()->sceneObject();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->GetTransform()->parent(), Object("preview/camera/scene")->GetTransform());
    Run("N('preview'):SetSceneModel('scene/a.bundle')");
    // Gives a mistaken second load time to replace the object, so that the unchanged pointer means
    // something.
    Frames(3);
    EXPECT_EQ(Preview()->sceneObject(), a) << "the same path loads nothing";
    Run("N('preview'):SetSceneModel('scene/b.bundle')");
    // Ends at the first change, so the old backdrop has to stay in place until the new one is
    // there; a null in between would fail the next check. The old pointer is only compared from
    // here on, never dereferenced.
    for (int i = 0; i < 20 && Preview()->sceneObject() == a; ++i) Frame();
    ASSERT_NE(Preview()->sceneObject(), nullptr);
    // Tests only that the name begins with b, which allows for a suffix on the instance's name.
    EXPECT_EQ(Preview()->sceneObject()->GetName().rfind("b", 0), 0u);
    Run("N('other'):SetSceneModel('scene/a.bundle')");  // no scene node: ignored
    EXPECT_EQ(Preview("other")->m_scenePath, "");
}

// The transforms are taken before the first exchange and compared by pointer, which proves that
// the same two models are moved across and back.
TEST_F(UIActorPreview, ExchangingTwiceReturnsBothModels) {
    Run("N('preview'):SetActorModel('actor/hero.bundle') N('other'):SetActorModel('actor/horse.bundle')");
    LoadModel();
    LoadModel("other");
    engine::Transform* mine = Preview()->ActorObject()->GetTransform();
    engine::Transform* theirs = Preview("other")->ActorObject()->GetTransform();
    Run("N('preview'):SetActorOffset(1, 2, 3) N('preview'):ExchangeUIActor(N('other'))");
    EXPECT_EQ(mine->parent(), Object("other/point")->GetTransform());
    EXPECT_EQ(theirs->parent(), Object("preview/point")->GetTransform());
    // The offset was set through preview, and its model must still stand at it under the other
    // node's point.
    EXPECT_EQ(mine->localPosition(), (engine::Vector3{1, 2, 3})) << "each side re-applies its offset";
    Run("N('preview'):ExchangeUIActor(N('other'))");
    EXPECT_EQ(mine->parent(), Object("preview/point")->GetTransform());
    EXPECT_EQ(theirs->parent(), Object("other/point")->GetTransform());
}

// The quit message releases the actor but leaves the node and its widget, so the widget must cope
// with calls that come after it. The effect id is read first, since the ring may not be asked for
// it later.
TEST_F(UIActorPreview, QuittingReleasesTheActorWhileTheManagersAreThere) {
    Run("N('preview'):SetActorModel('actor/hero.bundle') N('preview'):PlayMultiEffect(5)");
    LoadModel();
    const std::int32_t ring = Preview()->m_MultiEffectInstanceIDs[0];
    ASSERT_GT(ring, 0);
    engine::Engine::Instance().SendApplicationQuit();
    EXPECT_EQ(Preview()->actor(), nullptr);
    EXPECT_EQ(OVEffectManager::Instance().GetEffect(ring), nullptr);
    EXPECT_EQ(Eval("N('preview'):IsPlayingActorAnimation('idle')"), "false") << "later calls are ignored";
}

}  // namespace
