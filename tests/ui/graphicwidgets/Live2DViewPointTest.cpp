// The camera view point and the 2D-character preview on a dialog built by the test: the fit of
// a camera to two markers, the "LiveCamera" roots, models from bundles whose runtime components
// this program does not know, the cache of one model ahead and the scripts' node methods.

#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/BundleWriter.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Object.h"
#include "engine/core/Screen.h"
#include "engine/scene/SceneManager.h"
#include "tests/ui/uimethods/UIMethodsFixture.h"
#include "ui/OVLive2DManager.h"
#include "ui/widgets/UICameraViewPoint.h"
#include "ui/widgets/UILive2D.h"

namespace {

using ovtest::MethodNode;
using ovtest::SizedNode;

// An explicit empty object is needed here, because a default-constructed json value is null rather
// than an object.
const nlohmann::json kNone = nlohmann::json::object();

// The fixture pairs three small model bundles with the widget nodes from Nodes(). Scripts reach
// the nodes through Run, while the helpers below read the same widgets from C++.
class Live2DTest : public ovtest::UIMethodsTest {
protected:
    // The bundles are written after the base set-up. Each prefab has a child "part", so a test can
    // tell a layer set on the whole tree from one set on the root alone.
    void SetUp() override {
        UIMethodsTest::SetUp();
        for (const char* name : {"a", "b", "c"}) {
            const std::string file = std::string("live/") + name + ".bundle";
            engine::BundleWriter w(file);
            engine::PrefabNode root;
            root.name = name;
            // The 2D runtime's own parts travel as inert components.
            root.components.push_back({"CubismModel", {{"moc", name}}});
            engine::PrefabNode part;
            part.name = "part";
            root.children.push_back(part);
            w.AddPrefab(name, root);
            WriteBundle(w, file);
        }
    }
    // The widget nodes are destroyed at once, before the cache lets go of its model and the base
    // fixture ends. The manager is a singleton, so a model left in it would reach the next test.
    void TearDown() override {
        for (const char* node : {"live", "live2", "live3", "default", "view", "viewless", "broken"})
            if (engine::GameObject* go = Object(node)) engine::Object::DestroyImmediate(go);
        OVLive2DManager::Instance().ReleaseModel();
        UIMethodsTest::TearDown();
    }
    // The nodes differ in what the widget finds: "live" to "live3" have an image but no model
    // path, "default" brings a path, and "broken" has a camera but no image. "plain" carries no
    // widget at all and serves for calls that concern only the cache.
    std::vector<engine::PrefabNode> Nodes() const override {
        const nlohmann::json raw = {{"raycastTarget", false}};
        return {
            MethodNode("live", {{"RawImage", raw}, {"UILive2D", kNone}}),
            MethodNode("live2", {{"RawImage", raw}, {"UILive2D", kNone}}),
            MethodNode("live3", {{"RawImage", raw}, {"UILive2D", kNone}}),
            MethodNode("default", {{"RawImage", raw}, {"UILive2D", {{"ModelPath", "live/c.bundle"}}}}),
            MethodNode("broken", {{"UILive2D", kNone}}, {MethodNode("cam", {{"Camera", kNone}})}),
            MethodNode("plain"),
            // Markers 400 px apart across and 200 down (the canvas is 1920 x 1080 pixels).
            SizedNode("view", {400, 200},
                      {{"RawImage", raw},
                       {"UICameraViewPoint",
                        {{"topleft", "tl"}, {"bottomright", "br"}, {"selfCamera", "cam"}, {"rawImage", ""}}}},
                      {MethodNode("tl"), MethodNode("br"), MethodNode("cam", {{"Camera", {{"orthographic", true}}}})}),
            SizedNode("viewless", {400, 200},
                      {{"UICameraViewPoint", {{"topleft", "tl"}, {"bottomright", "br"}, {"selfCamera", "cam"}}}},
                      {MethodNode("tl"), MethodNode("br"), MethodNode("cam", {{"Camera", kNone}})}),
        };
    }
    // Places the markers at the corners of their node (run before the first frame's fit).
    void SetUpMarkers(const std::string& view) {
        // The corners (-200, 100) and (200, -100) span 400 across and 200 down. UpdateView is
        // raised only after both are placed, since the fit in the next frame uses it up.
        Component<engine::RectTransform>(view + "/tl")->SetAnchoredPosition({-200, 100});
        Component<engine::RectTransform>(view + "/br")->SetAnchoredPosition({200, -100});
        Component<UICameraViewPoint>(view)->UpdateView = true;
        Frame();
    }
    UILive2D* Live(const std::string& path = "live") const { return Component<UILive2D>(path); }
    engine::GameObject* WaitModel(const std::string& path = "live") {
        // Waits at most 30 frames and then returns whatever is there, so callers must check for
        // null. The path must name a node that still has its UILive2D, because the result of
        // Live() is used unchecked.
        for (int i = 0; i < 30 && !Live(path)->model(); ++i) Frame();
        return Live(path)->model();
    }
    static engine::GameObject* LiveCamera(int k) {
        int seen = 0;
        // The name is tested before the counter moves, so other roots do not count. With k = 1 the
        // first match compares 0 and raises the counter to 1, and the second match is returned;
        // with too few matches the result is null.
        for (engine::GameObject* root : engine::SceneManager::GetDontDestroyOnLoadScene()->GetRootGameObjects())
            if (root && root->GetName() == "LiveCamera" && seen++ == k) return root;
        return nullptr;
    }
};

TEST_F(Live2DTest, WidgetsWithoutACameraGetLiveCameraRootsOneLowerEach) {
    // The depth follows the order of the roots: z is 0, -1 and -2 for the first three cameras,
    // with x and y the same.
    for (int k = 0; k < 3; ++k) {
        engine::GameObject* cam = LiveCamera(k);
        ASSERT_NE(cam, nullptr) << k;
        EXPECT_EQ(cam->GetTransform()->position(), (engine::Vector3{-10, -10, static_cast<float>(-k)}));
        EXPECT_EQ(cam->GetLayer(), 23);
    }
    engine::Camera* c = Live()->camera();
    // 8388608 is 1 << 23, so the camera draws layer 23 and nothing else. This has to agree with
    // the layer the staged model gets.
    EXPECT_EQ(c->cullingMask, 8388608);
    EXPECT_TRUE(c->orthographic);
    EXPECT_FLOAT_EQ(c->orthographicSize, 1);
    EXPECT_FLOAT_EQ(c->nearClipPlane, 0);
    EXPECT_FLOAT_EQ(c->farClipPlane, 1);
    ASSERT_NE(c->targetTexture, nullptr);
    EXPECT_EQ(c->targetTexture->width(), c->targetTexture->height()) << "square";
    EXPECT_FALSE(Component<engine::RawImage>("live")->IsEnabled()) << "hidden until a model is there";
    EXPECT_TRUE(Logged("UILive2D error no camera or rawimage"));
    // The component itself is gone from "broken" after the logged error, although the node has a
    // camera child.
    EXPECT_EQ(Live("broken"), nullptr);
}

TEST_F(Live2DTest, AScriptModelIsStagedOnLayer23InFrontOfTheCamera) {
    // The designer's model loads on the first frame when no script model came first.
    engine::GameObject* def = WaitModel("default");
    ASSERT_NE(def, nullptr);
    // Only the start of the name is compared, so an instance name with something after "c" passes
    // too.
    EXPECT_EQ(def->GetName().find("c"), 0u);

    Run("N('live'):SetLiveModel('live/a.bundle')");
    engine::GameObject* model = WaitModel();
    ASSERT_NE(model, nullptr) << ::testing::PrintToString(ErrorLines());
    EXPECT_EQ(model->GetLayer(), 23);
    EXPECT_EQ(model->GetTransform()->Find("part")->GetGameObject()->GetLayer(), 23);
    EXPECT_EQ(model->GetTransform()->parent(), Live()->camera()->GetTransform());
    // A local z of 0.5 lies halfway between the clip planes at 0 and 1. As a child of the camera
    // the model keeps that depth wherever the camera stands.
    EXPECT_EQ(model->GetTransform()->localPosition(), (engine::Vector3{0, 0, 0.5f}));
    EXPECT_TRUE(Component<engine::RawImage>("live")->IsEnabled());
    int inert = 0;
    for (engine::Component* c : model->GetAllComponents())
        if (auto* i = c->As<engine::InertComponent>(); i && i->typeName == "CubismModel") ++inert;
    EXPECT_EQ(inert, 1) << "the runtime's component rides along";

    // Base and factor multiply, and the true flag mirrors x: 2 * 2 gives -4, and 3 * 2 gives 6.
    // Offsets add up: the base (1, 0), with the absent y taken as 0, plus (0, 2) gives (1, 2),
    // while z stays at 0.5.
    Run("N('live'):SetLiveBaseScale({x = 2, y = 3, z = 9}) N('live'):SetLiveScale(2, true) "
        "N('live'):SetLiveBaseOffset({x = 1}) N('live'):SetLiveOffset(0, 2, 0)");
    EXPECT_EQ(model->GetTransform()->localScale(), (engine::Vector3{-4, 6, 1})) << "the z parts are not used";
    EXPECT_EQ(model->GetTransform()->localPosition(), (engine::Vector3{1, 2, 0.5f}));

    // The same path only stages again; another destroys the old model first.
    Run("N('live'):SetLiveModel('live/a.bundle')");
    EXPECT_EQ(Live()->model(), model);
    // A task id of 0 means no load is under way, so the unchanged pointer is not just the old
    // model waiting to be replaced.
    EXPECT_EQ(Live()->loadTaskId(), 0u);
    // The reference is taken before the switch because it turns false once its object is
    // destroyed, whereas the plain pointer could no longer be looked at.
    engine::Ref<engine::GameObject> old(model);
    Run("N('live'):SetLiveModel('live/b.bundle')");
    Frame();
    EXPECT_FALSE(old) << "destroyed";
    ASSERT_NE(WaitModel(), nullptr);

    // Disabling keeps the model and returns the texture; enabling borrows a new one.
    Run("N('live'):SetActive(false)");
    EXPECT_NE(Live()->model(), nullptr);
    EXPECT_EQ(Live()->camera()->targetTexture, nullptr);
    EXPECT_FALSE(Live()->camera()->GetGameObject()->ActiveSelf());
    Run("N('live'):SetActive(true)");
    EXPECT_NE(Live()->camera()->targetTexture, nullptr);
    EXPECT_TRUE(Component<engine::RawImage>("live")->IsEnabled());
    EXPECT_TRUE(Live()->camera()->GetGameObject()->ActiveSelf());
}

TEST_F(Live2DTest, ACachedModelIsTakenOverWithoutASecondLoad) {
    Run("N('plain'):CacheLiveModel('live/a.bundle')");
    OVLive2DManager& cache = OVLive2DManager::Instance();
    for (int i = 0; i < 30 && !cache.cachedModel(); ++i) Frame();
    engine::GameObject* cached = cache.cachedModel();
    ASSERT_NE(cached, nullptr);
    // The live cameras draw layer 23 alone, so a model on layer 18 does not show up in their
    // textures.
    EXPECT_EQ(cached->GetLayer(), 18) << "hidden";

    Run("N('live'):SetLiveModel('live/a.bundle')");
    // No frame runs between the script call and this check, so the takeover happens within the
    // call itself.
    EXPECT_EQ(Live()->model(), cached) << "taken over";
    EXPECT_EQ(Live()->loadTaskId(), 0u);
    EXPECT_EQ(cached->GetLayer(), 23);
    EXPECT_EQ(cache.cachedModel(), nullptr);
    EXPECT_FALSE(cache.cachedPath());

    // Clearing destroys a cached model.
    Run("N('plain'):CacheLiveModel('live/b.bundle')");
    for (int i = 0; i < 30 && !cache.cachedModel(); ++i) Frame();
    engine::Ref<engine::GameObject> second(cache.cachedModel());
    ASSERT_TRUE(second);
    Run("N('plain'):ClearCachedLiveModel()");
    Frame();
    EXPECT_FALSE(second);
    EXPECT_FALSE(cache.cachedPath());
}

TEST_F(Live2DTest, AskingBeforeArrivalEmptiesTheCacheAndTheWidgetLoadsItsOwn) {
    // The load is held before it is requested; otherwise the model could arrive first and the
    // widget would simply take it over.
    HoldLoad("live/b.bundle");
    OVLive2DManager& cache = OVLive2DManager::Instance();
    Run("N('plain'):CacheLiveModel('live/b.bundle')");
    ASSERT_NE(cache.loadTaskId(), 0u);
    EXPECT_EQ(cache.GetCachedModel("live/a.bundle"), nullptr);
    EXPECT_TRUE(cache.cachedPath()) << "another path leaves the slot";
    Run("N('live'):SetLiveModel('live/b.bundle')");
    EXPECT_FALSE(cache.cachedPath()) << "emptied before arrival";
    EXPECT_NE(Live()->loadTaskId(), 0u) << "its own load";
    ReleaseLoad("live/b.bundle");
    engine::GameObject* own = WaitModel();
    ASSERT_NE(own, nullptr);
    // The extra frames give the cache's own load time to finish as well, since WaitModel returns
    // as soon as the widget has its model.
    for (int i = 0; i < 5; ++i) Frame();
    // What the cache's load brought stays in the slot, without a path.
    ASSERT_NE(cache.cachedModel(), nullptr);
    EXPECT_NE(cache.cachedModel(), own);
    // With the path forgotten, even the path that was first asked for no longer matches the model
    // in the slot.
    EXPECT_EQ(cache.GetCachedModel("live/b.bundle"), nullptr);
}

class ViewPointTest : public Live2DTest {};

TEST_F(ViewPointTest, TheCameraTakesTheMarkedAreaOnce) {
    SetUpMarkers("view");
    UICameraViewPoint* v = Component<UICameraViewPoint>("view");
    engine::Camera* cam = Component<engine::Camera>("view/cam");
    // 4096 is 1 << 12, so this camera draws layer 12 only.
    EXPECT_EQ(cam->cullingMask, 4096);
    EXPECT_EQ(cam->clearFlags, engine::CameraClearFlags::SolidColor);
    EXPECT_FALSE(v->UpdateView);
    // 400 x 200 canvas units are as many pixels on the 1920 x 1080 screen.
    EXPECT_NEAR(cam->aspect(), 2, 1e-4);
    EXPECT_NEAR(v->screenOffset, 200, 1e-3);
    // The size follows the marked height as a share of the screen's 1080 pixels: 2000 / 1080 is
    // about 1.85.
    EXPECT_NEAR(cam->orthographicSize, 200 * 10 / 1080.0f, 1e-4);
    const engine::Vector3 centre =
        (Object("view/tl")->GetTransform()->position() + Object("view/br")->GetTransform()->position()) * 0.5f;
    EXPECT_EQ(cam->GetTransform()->position(), centre);
    ASSERT_NE(cam->targetTexture, nullptr);
    EXPECT_EQ(cam->targetTexture->width(), cam->targetTexture->height());
    EXPECT_EQ(Component<engine::RawImage>("view")->renderTexture(), cam->targetTexture);

    // A moved marker is followed only after the next enable.
    Component<engine::RectTransform>("view/br")->SetAnchoredPosition({200, -300});
    Frame();
    EXPECT_NEAR(v->screenOffset, 200, 1e-3);
    Run("N('view'):SetActive(false)");
    EXPECT_EQ(cam->targetTexture, nullptr);
    Run("N('view'):SetActive(true)");
    Frame();
    EXPECT_NEAR(v->screenOffset, 400, 1e-3);

    // Without a raw image it fits and borrows nothing.
    SetUpMarkers("viewless");
    EXPECT_EQ(Component<engine::Camera>("viewless/cam")->targetTexture, nullptr);
    EXPECT_NEAR(Component<engine::Camera>("viewless/cam")->aspect(), 2, 1e-4);
}

}  // namespace
