// The UI manager on the first scene: canvases and the event system with their log lines, the
// UI base bundles and the dependency table, the registry, searches and paths, the string hash,
// render textures and the focus test.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/AssetStore.h"
#include "engine/assets/Shader.h"
#include "engine/assets/TextAsset.h"
#include "engine/core/Object.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "tests/support/FirstScene.h"
#include "ui/OVFirstScene.h"
#include "ui/OVUIManager.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

OVUIManager& UI() { return OVUIManager::Instance(); }

// Init starts the loads and the frames let them arrive. Prepare gives up after 20 frames without
// failing, so the tests with a missing or wrong bundle can use it too and check ResourcePrepared
// themselves.
class UIManagerTest : public ovtest::FirstSceneTest {
protected:
    void Prepare() {
        UI().Init();
        for (int i = 0; i < 20 && !UI().ResourcePrepared; ++i) Frame();
    }
};

TEST_F(UIManagerTest, FindsTheFirstScenesCanvasesAndEventSystem) {
    // No UI shader is loaded yet when the fixture prepares the manager.
    EXPECT_THAT(ErrorLines(),
                ElementsAre(HasSubstr("Not find shader imagegray"), HasSubstr("Not find shader ui fast default")));
    // The position in this list is the canvas index used throughout the manager, for example 3 for
    // the HUD and 4 for Canvas_Topend.
    const char* names[] = {"Canvas_Windows", "Canvas_WorldSpace", "Canvas_CutScene",
                           "Canvas_HUD",     "Canvas_Topend",     "Canvas_FakeScreen"};
    for (int i = 0; i < OVUIManager::CanvasCount; ++i) {
        ASSERT_NE(UI().GetCanvas(i), nullptr) << i;
        EXPECT_EQ(UI().GetCanvas(i)->GetName(), names[i]);
        EXPECT_NE(UI().GetCanvasComp(i), nullptr);
    }
    // The two values lie just outside the valid range of 0 to 5. Both getters answer null for
    // them.
    for (int bad : {-1, 6}) {
        EXPECT_EQ(UI().GetCanvas(bad), nullptr);
        EXPECT_EQ(UI().GetCanvasComp(bad), nullptr);
    }
    ASSERT_TRUE(UI().m_canvasScene);
    EXPECT_EQ(UI().m_canvasScene->worldCamera(), UI().UICamera());
    EXPECT_TRUE(UI().m_canvasRect);
    EXPECT_TRUE(UI().transUIHidden);
    ASSERT_TRUE(UI().eventSystem);
    EXPECT_FALSE(UI().eventSystem->sendNavigationEvents);
    // The fixture began the event system as boot state 2 does.
    EXPECT_TRUE(UI().eventSystem->IsEnabled());
    // Built again, the first scene has everything: nothing new.
    EXPECT_EQ(OVFirstScene::EnsureBuilt(), 0);
}

TEST_F(UIManagerTest, MissingCanvasesAndEventSystemAreLogged) {
    // The objects have to be gone at once, because PreInit searches the scene again on the next
    // lines. The fixture had already found both, so this also shows that PreInit replaces earlier
    // results.
    engine::Object::DestroyImmediate(engine::GameObject::Find("Canvas_HUD"));
    engine::Object::DestroyImmediate(engine::GameObject::Find("EventSystem"));
    UI().PreInit();
    EXPECT_EQ(UI().GetCanvas(3), nullptr);
    EXPECT_EQ(UI().GetCanvasComp(3), nullptr);
    // A missing canvas leaves only its own slot empty. The later canvases keep their indexes.
    EXPECT_NE(UI().GetCanvas(4), nullptr);
    EXPECT_TRUE(Logged("not find canvas Canvas_HUD"));
    EXPECT_TRUE(Logged("not find EventSystem"));
    // Without an event system the focus test answers false.
    EXPECT_FALSE(UI().getIsFocusOnInput());
}

TEST_F(UIManagerTest, ResourcesArePreparedOnceTheThreeBaseLoadsArrive) {
    ovtest::WriteUIBaseBundles(dir);
    UI().Init();
    // Init only begins the loads, so nothing is prepared before a frame has run. Prepare calls
    // Init a second time, and the loads still complete.
    EXPECT_FALSE(UI().ResourcePrepared);
    Prepare();
    EXPECT_TRUE(UI().ResourcePrepared);
    EXPECT_TRUE(UI().m_basicuiLoad && UI().m_manifestLoad && UI().m_materialLoad);
    ASSERT_TRUE(UI().matImageGray);
    EXPECT_EQ(UI().matImageGray->GetName(), "imagegray");
    ASSERT_TRUE(UI().matFastUI && UI().matDefUI && UI().matNoAlpha);
    EXPECT_EQ(UI().matNoAlpha->GetName(), "uinoalpha");
    EXPECT_EQ(ErrorLines().size(), 2u);  // the two shader lines of the fixture's PreInit
}

TEST_F(UIManagerTest, TheUIShadersMakeTheGreyMaterialAndTheDefaultCanvasMaterial) {
    auto gray = engine::AssetStore::Create<engine::Shader>("Custom/UI/ImageGray");
    auto fast = engine::AssetStore::Create<engine::Shader>("Custom/UI/Fast-Default");
    // Resetting the material makes sure that the one checked below was made by this PreInit call,
    // now that its shader can be found.
    UI().matImageGray.reset();
    UI().PreInit();
    ASSERT_TRUE(UI().matImageGray);
    EXPECT_EQ(UI().matImageGray->shader, gray);
    EXPECT_EQ(engine::Canvas::GetDefaultCanvasMaterial()->shader, fast);
    // The count is unchanged from the fixture's own PreInit, so this second call found both
    // shaders and logged nothing.
    EXPECT_EQ(ErrorLines().size(), 2u);  // only the fixture's
    // Once the materials bundle gave the fast material, its shader is the default one.
    auto other = engine::AssetStore::Create<engine::Shader>("Custom/UI/Other");
    // The material is set by hand in place of one loaded from the bundle. The following PreInit
    // must prefer its shader, although "Custom/UI/Fast-Default" can still be found by name.
    UI().matFastUI = std::make_shared<engine::Material>("uifastmat");
    UI().matFastUI->shader = other;
    UI().matFastUI->shaderName = other->GetName();
    UI().PreInit();
    EXPECT_EQ(engine::Canvas::GetDefaultCanvasMaterial()->shader, other);
}

TEST_F(UIManagerTest, AMissingBaseBundleIsLoggedAndTheUIStaysUnprepared) {
    ovtest::WriteUIBaseBundles(dir);
    // Two of the three base bundles still load. One missing bundle is enough to keep
    // ResourcePrepared false.
    std::filesystem::remove(dir.Join("ui/material.bundle"));
    Prepare();
    EXPECT_FALSE(UI().ResourcePrepared);
    EXPECT_FALSE(UI().m_materialLoad);
    EXPECT_TRUE(Logged("UI base bundle ui/material.bundle failed to load"));
}

TEST_F(UIManagerTest, ADependencyDataWithoutManifestIsLogged) {
    ovtest::WriteUIBaseBundles(dir);
    // This replaces the dependency file written above with a bundle that loads but holds only a
    // "notes" asset. The failure is thus in the content, and the log line differs from the one for
    // a bundle that does not load.
    engine::BundleWriter w(OVUIManager::DependencyFile);
    w.AddTextAsset("notes", "{}");
    WriteBundle(w, OVUIManager::DependencyFile);
    Prepare();
    EXPECT_FALSE(UI().ResourcePrepared);
    EXPECT_FALSE(UI().m_manifestLoad);
    EXPECT_TRUE(Logged("ui/dependency.data holds no asset-bundle manifest"));
}

TEST_F(UIManagerTest, TheDependencyTableLeavesOutTheSharedBundles) {
    auto text = [](const std::string& s) {
        return std::make_shared<engine::TextAsset>(OVUIManager::ManifestName,
                                                   std::vector<std::uint8_t>(s.begin(), s.end()));
    };
    // The manifest is handed over directly, so no bundle or frame is needed. For uibag,
    // "ui/ui.bundle" and "shader/ui.bundle" drop out and the two atlases stay in their order. For
    // uilogin all three names drop out, which leaves it without an entry, just like uishop with
    // its empty list. The table therefore has a size of 1.
    UI().OnManifestLoad(text(ovtest::UIManifestText({
        {"ui/uibag.ui", {"ui/ui.bundle", "ui/atlas_bag.bundle", "shader/ui.bundle", "ui/atlas_common.bundle"}},
        {"ui/uilogin.ui", {"ui/ui.bundle", "ui/uifont.bundle", "shader/uishader.bundle"}},
        {"ui/uishop.ui", {}},
    })));
    EXPECT_TRUE(UI().m_manifestLoad);
    ASSERT_NE(UI().GetUIDependency("ui/uibag.ui"), nullptr);
    EXPECT_THAT(*UI().GetUIDependency("ui/uibag.ui"), ElementsAre("ui/atlas_bag.bundle", "ui/atlas_common.bundle"));
    EXPECT_EQ(UI().GetUIDependency("ui/uilogin.ui"), nullptr);
    EXPECT_EQ(UI().GetUIDependency("ui/uishop.ui"), nullptr);
    EXPECT_EQ(UI().dicUIDependency.size(), 1u);

    // The cases are empty text, an array at the top, "bundles" as an object, a name that is a
    // number, and text that is not JSON. Each must give an empty result instead of a partly filled
    // manifest.
    for (const char* bad : {"", "[]", "{\"bundles\": {}}", "{\"bundles\": [{\"name\": 3}]}", "not json"}) {
        EXPECT_FALSE(OVUIManager::ReadManifest(text(bad))) << bad;
    }
    EXPECT_FALSE(OVUIManager::ReadManifest(nullptr));
    EXPECT_FALSE(OVUIManager::ReadManifest(std::make_shared<engine::TextAsset>("other")));
}

TEST_F(UIManagerTest, ARegisteredNameIsFoundAndAnUnknownOneMakesOneNewDialog) {
    auto a = OVUIManager::GetUIDlgByLuaName("uibag");
    ASSERT_TRUE(a);
    // The resource name is built from the Lua name: "uibag" becomes "ui/uibag.ui". Asking for a
    // dialog registers it but does not load it.
    EXPECT_EQ(a->GetResFileName(), "ui/uibag.ui");
    EXPECT_FALSE(a->IsLoaded());
    // The second request returns the same object and the list stays at one entry, so a name never
    // gets two dialogs here.
    EXPECT_EQ(OVUIManager::GetUIDlgByLuaName("uibag"), a);
    EXPECT_EQ(OVUIManager::GetUIDlgList().size(), 1u);
    auto b = OVUIManager::GetUIDlgByLuaName("uishop");
    EXPECT_NE(a, b);
    EXPECT_EQ(OVUIManager::GetUIDlgList().size(), 2u);
    UI().ReleaseUIDlg();
    EXPECT_TRUE(OVUIManager::GetUIDlgList().empty());
}

// root
//   a
//     b (first)
//       c
//   b (second)
//   x
//     a
//       b (third)
engine::GameObject* Tree() {
    // The order of these calls fixes the child indexes that SearchesAndPaths uses: below the root,
    // "a" is 0, the second "b" is 1 and "x" is 2.
    engine::GameObject* root = engine::GameObject::Create("root");
    engine::GameObject* a = engine::GameObject::Create("a", root);
    engine::GameObject* b1 = engine::GameObject::Create("b", a);
    engine::GameObject::Create("c", b1);
    engine::GameObject::Create("b", root);
    engine::GameObject* x = engine::GameObject::Create("x", root);
    engine::GameObject* xa = engine::GameObject::Create("a", x);
    engine::GameObject::Create("b", xa);
    return root;
}

TEST_F(UIManagerTest, SearchesAndPaths) {
    engine::GameObject* root = Tree();
    engine::Transform* r = root->GetTransform();
    engine::Transform* a = r->GetChild(0);
    engine::Transform* b1 = a->GetChild(0);
    engine::Transform* b2 = r->GetChild(1);
    engine::Transform* b3 = r->GetChild(2)->GetChild(0)->GetChild(0);

    // With false only direct children are looked at, which gives the second "b". With true the
    // search goes down into "a" before it looks at the root's next child, so the first "b" is
    // found although it lies deeper.
    EXPECT_EQ(OVUIManager::FindObject(r, "b", false), b2);
    EXPECT_EQ(OVUIManager::FindObject(r, "b", true), b1);
    EXPECT_EQ(OVUIManager::FindObject(r, "c", false), nullptr);
    EXPECT_EQ(OVUIManager::FindObject(r, "c", true), b1->GetChild(0));
    EXPECT_EQ(OVUIManager::FindObject(nullptr, "a", true), nullptr);
    EXPECT_EQ(OVUIManager::FindObjectPath(r, "a/b"), b1);
    EXPECT_EQ(OVUIManager::FindObjectPath(r, "x/a/b"), b3);
    EXPECT_EQ(OVUIManager::FindObjectPath(r, "a/c"), nullptr);
    // Each part of a path must be a direct child of the part before it. The root's own "b" has no
    // children, and the "b" below "a" that does hold a "c" is not tried instead.
    EXPECT_EQ(OVUIManager::FindObjectPath(r, "b/c"), nullptr);
    EXPECT_EQ(OVUIManager::FindUObjectPath<engine::Transform>(r, "a/b/c"), b1->GetChild(0));

    // Below a canvas the path leaves the canvas out; a root names itself.
    EXPECT_EQ(OVUIManager::GetObjectFullPath(b3), "x/a/b");
    EXPECT_EQ(OVUIManager::GetObjectFullPath(r), "root");
    engine::Transform* windows = UI().GetCanvas(0)->GetTransform();
    engine::GameObject* direct = engine::GameObject::Create("uibag", UI().GetCanvas(0));
    EXPECT_EQ(OVUIManager::GetObjectFullPath(direct->GetTransform()), "uibag");
    // The full path can be passed back to FindObjectPath, starting from the canvas, and leads to
    // the same object.
    EXPECT_EQ(OVUIManager::FindObjectPath(windows, "uibag"), direct->GetTransform());
}

TEST_F(UIManagerTest, UIComponentPathsNameADialogAndAPathBelowItsRoot) {
    // A path needs a dialog name and a part below it, so a bare name gives null, as does a dialog
    // that is not registered.
    EXPECT_EQ(OVUIManager::GetUIComByPath("uibag"), nullptr);
    EXPECT_EQ(OVUIManager::GetUIComByPath("nobody/a"), nullptr);
    // Registered but not loaded.
    OVUIManager::GetUIDlgByLuaName("uibag");
    EXPECT_EQ(OVUIManager::GetUIComByPath("uibag/a"), nullptr);
}

TEST_F(UIManagerTest, StringHashCode) {
    struct Case {
        const char* text;
        std::int32_t hash;
    };
    // "é" is one UTF-16 unit (0xE9), "😀" two (0xD83D 0xDE00).
    for (const Case& c : {Case{"", -1}, Case{"a", 6357058}, Case{"ab", 203491424}, Case{"\xC3\xA9", 15270090},
                          Case{"\xF0\x9F\x98\x80", 226363810}}) {
        // The expected values follow h = 31 * h + 65537 * unit for each UTF-16 unit, starting at
        // -1 and wrapping at 32 bits. For "a" that is -31 + 65537 * 97 = 6357058, and for "ab" it
        // is 31 * 6357058 + 65537 * 98 = 203491424. The empty text keeps the start value. The last
        // case exceeds 32 bits and so covers the wrap-around.
        EXPECT_EQ(OVUIManager::GetStringHashCode(c.text), c.hash) << c.text;
    }
}

TEST_F(UIManagerTest, RenderTexturesAreLentFromTheEnginesPool) {
    // Textures may already be on loan when the test starts, so the checks compare against this
    // count and not against zero.
    const int before = engine::RenderTexture::TemporaryActiveCount();
    auto low = UI().GetRenderTexture(true, 1.5f);
    auto high = UI().GetRenderTexture(false, 1.5f);
    ASSERT_TRUE(low && high);
    // The height is 512 for the low and 1024 for the high variant, and the width is the height
    // times the ratio: 512 * 1.5 = 768 and 1024 * 1.5 = 1536.
    EXPECT_EQ(low->width(), 768);
    EXPECT_EQ(low->height(), 512);
    EXPECT_EQ(low->antiAliasing(), 1);
    EXPECT_EQ(high->width(), 1536);
    EXPECT_EQ(high->height(), 1024);
    EXPECT_EQ(high->antiAliasing(), 2);
    EXPECT_EQ(high->depth(), 24);
    EXPECT_EQ(high->filterMode, engine::FilterMode::Bilinear);
    EXPECT_EQ(low->GetName(), "RenderTexure0");
    EXPECT_EQ(high->GetName(), "RenderTexure1");
    EXPECT_EQ(engine::RenderTexture::TemporaryActiveCount(), before + 2);
    UI().PutRenderTexture(low);
    // Giving back null changes nothing, so the count falls by one and not by two.
    UI().PutRenderTexture(nullptr);
    EXPECT_EQ(engine::RenderTexture::TemporaryActiveCount(), before + 1);
    // Given back, the same description is lent again, under the next name.
    auto again = UI().GetRenderTexture(true, 1.5f);
    EXPECT_EQ(again, low);
    EXPECT_EQ(again->GetName(), "RenderTexure2");
    UI().PutRenderTexture(again);
    UI().PutRenderTexture(high);
    EXPECT_EQ(engine::RenderTexture::TemporaryActiveCount(), before);
}

TEST_F(UIManagerTest, FocusFollowsTheRegisteredInputFields) {
    engine::GameObject* go = engine::GameObject::Create("name", UI().GetCanvas(0));
    auto* field = go->AddComponent<engine::InputField>();
    // The focus test looks at the fields in this list, so the field has to be registered before
    // its activation can be seen.
    UI().listInputField.emplace_back(field);
    EXPECT_FALSE(UI().getIsFocusOnInput());
    field->ActivateInputField();
    // A frame runs after the activation before the focus is asked for. The deactivation below is
    // visible without one.
    Frame();
    EXPECT_TRUE(UI().getIsFocusOnInput());
    field->DeactivateInputField();
    EXPECT_FALSE(UI().getIsFocusOnInput());
}

TEST_F(UIManagerTest, TextLinksReachTheScripts) {
    UI().DoTextLinkClick("before", "host");  // nothing before the Lua host runs
    // The stub joins its two arguments with "@", so the one expected string checks both values and
    // their order.
    StartScripts({}, "OVLinkManager = { onTextLinkClick = function(c, p) CALLS[#CALLS + 1] = c .. '@' .. p end }\n");
    UI().DoTextLinkClick("item:1001", "uibag/desc");
    // Exactly one call is expected: the click made before the host ran is dropped, not kept for
    // later delivery.
    EXPECT_THAT(Calls(), ElementsAre("item:1001@uibag/desc"));
}

}  // namespace
