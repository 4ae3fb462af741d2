// Panel configuration and the visibility components, on dialogs loaded from bundles so that
// the components also travel through the bundle format.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "tests/support/FirstScene.h"
#include "ui/OVDlgBase.h"
#include "ui/OVUIManager.h"
#include "ui/UIFXActive.h"
#include "ui/UIFXObjectActive.h"
#include "ui/UIFXObjectKey.h"
#include "ui/UIFXShow.h"
#include "ui/UIModeObject.h"
#include "ui/UIPanelConfig.h"
#include "ui/UIReverseActive.h"
#include "ui/UIReverseActiveEx.h"

namespace {

using ::testing::ElementsAre;
using Dlg = OVDlgBase<OVMonoDlg>;

// An inactive node lets a test choose the moment its component is first enabled, as the key nodes
// and the reverse switch below do. The node gets no children here, so a deeper tree is put
// together by the caller.
engine::PrefabNode Child(const std::string& name, std::vector<engine::PrefabComponent> components = {},
                         bool active = true) {
    engine::PrefabNode node;
    node.name = name;
    node.active = active;
    node.components = std::move(components);
    return node;
}

// Each test writes its dialog bundles first and shows them afterwards. The order of the Show calls
// matters, because several tests depend on which dialog is up before another one.
class PanelTest : public ovtest::FirstSceneTest {
protected:
    // Showing takes several frames, so this steps the engine until the dialog reports E_INITED.
    // The limit of 20 frames turns a failed load into a failed expectation instead of an endless
    // loop. The name must belong to a Dlg, since the cast gives null for another type.
    std::shared_ptr<Dlg> Show(const std::string& name) {
        auto dlg = std::dynamic_pointer_cast<Dlg>(OVUIManager::GetUIDlgByLuaName(name));
        dlg->SetShow(true);
        for (int i = 0; i < 20 && dlg->GetState() != E_INITED; ++i) Frame();
        EXPECT_EQ(dlg->GetState(), E_INITED) << name;
        return dlg;
    }
    // Reads the names of the canvas's direct children, first sibling first. Tests compare the
    // whole list, so an unexpected extra child fails them too.
    static std::vector<std::string> Order(int canvasType) {
        std::vector<std::string> names;
        engine::Transform* canvas = OVUIManager::Instance().GetCanvas(canvasType)->GetTransform();
        for (int i = 0; i < canvas->childCount(); ++i) names.push_back(canvas->GetChild(i)->GetGameObject()->GetName());
        return names;
    }
    // The path is relative to the dialog's root, and the returned pointer is not owned by the
    // test.
    template <class T>
    static T* Find(const std::shared_ptr<Dlg>& dlg, const std::string& path) {
        return dlg->GetRoot()->FindUIObjectPath<T>(path);
    }
};

// The dialogs are shown in the order 1000, 1500, 1200, so the expected uia, uic, uib can only come
// from sorting by layer, not from the order of showing.
TEST_F(PanelTest, LayersSortTheSiblingOrderOfTheirCanvas) {
    WriteDialog({.name = "uia", .layer = 1000});
    WriteDialog({.name = "uib", .layer = 1500});
    WriteDialog({.name = "uic", .layer = 1200});
    WriteDialog({.name = "uihud", .layer = 1, .canvasType = 3});
    auto a = Show("uia");
    auto b = Show("uib");
    auto c = Show("uic");
    Show("uihud");
    EXPECT_THAT(Order(0), ElementsAre("uia", "uic", "uib"));
    EXPECT_EQ(UIPanelConfig::PanelsOn(0).size(), 3u);
    EXPECT_EQ(UIPanelConfig::PanelsOn(3).size(), 1u);

    // 900 is below both 1000 and 1200, so uib goes from last to first while it stays shown.
    b->SetPanelLayer(900);
    EXPECT_EQ(b->GetPanelLayer(), 900);
    EXPECT_THAT(Order(0), ElementsAre("uib", "uia", "uic"));

    // Moved to the HUD canvas, it leaves the Windows list and sorts among the HUD's.
    c->SetCanvasType(3);
    EXPECT_THAT(Order(0), ElementsAre("uib", "uia"));
    EXPECT_THAT(Order(3), ElementsAre("uihud", "uic"));
    EXPECT_EQ(UIPanelConfig::PanelsOn(0).size(), 2u);

    // Destroyed, it leaves its list.
    a->Unload();
    Frame();
    // Three panels were counted on canvas 0; uic moved away and uia was unloaded, which leaves
    // uib.
    EXPECT_EQ(UIPanelConfig::PanelsOn(0).size(), 1u);
}

// Both components keep a count of the listed dialogs that are shown and compare it with zero:
// UIFXActive is active at zero, UIFXShow above zero.
TEST_F(PanelTest, FXActiveHidesWhileAnyListedDialogIsShownAndFXShowTheOpposite) {
    WriteDialog({.name = "uione"});
    WriteDialog({.name = "uitwo"});
    WriteDialog({.name = "uihost",
                 .children = {Child("glow", {{"UIFXActive", {{"m_hideByUI", {"uione", "uitwo"}}}}}),
                              Child("spark", {{"UIFXShow", {{"m_ShowByUI", {"uione", "uitwo"}}}}})}});
    // The host comes up before the two listed dialogs, so the counts start at zero and both
    // components see each dialog appear.
    auto host = Show("uihost");
    auto* glow = Find<UIFXActive>(host, "glow");
    auto* spark = Find<UIFXShow>(host, "spark");
    ASSERT_TRUE(glow && spark);
    // Only glow counts here; spark is of another type.
    EXPECT_EQ(UIFXActive::LiveCount(), 1u);
    EXPECT_TRUE(glow->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(spark->GetGameObject()->ActiveSelf());

    auto one = Show("uione");
    auto two = Show("uitwo");
    EXPECT_EQ(glow->showCount, 2);
    EXPECT_EQ(spark->showCount, 2);
    EXPECT_FALSE(glow->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(spark->GetGameObject()->ActiveSelf());

    // One of the two listed dialogs is still shown, so the count falls from 2 to 1 and neither
    // object switches.
    one->SetShow(false);
    EXPECT_EQ(glow->showCount, 1);
    EXPECT_FALSE(glow->GetGameObject()->ActiveSelf());
    EXPECT_TRUE(spark->GetGameObject()->ActiveSelf());
    // Unloading a dialog that is still shown has to lower the counts as hiding does, and it takes
    // effect without a frame in between.
    two->Unload();
    EXPECT_EQ(glow->showCount, 0);
    EXPECT_EQ(spark->showCount, 0);
    EXPECT_TRUE(glow->GetGameObject()->ActiveSelf());
    EXPECT_FALSE(spark->GetGameObject()->ActiveSelf());
}

TEST_F(PanelTest, ObjectKeysHideTheirObjectsAndARepeatedKeyIsLogged) {
    // Both key objects start inactive, so no key is held when rain is initialised and it begins
    // active. Nothing here holds "snow": one held key out of the list is enough to hide rain.
    WriteDialog({.name = "uikeys",
                 .children = {Child("first", {{"UIFXObjectKey", {{"ObjectKeyName", "fog"}}}}, false),
                              Child("second", {{"UIFXObjectKey", {{"ObjectKeyName", "fog"}}}}, false),
                              Child("rain", {{"UIFXObjectActive", {{"m_hideByObjectKey", {"fog", "snow"}}}}})}});
    auto dlg = Show("uikeys");
    engine::Transform* root = dlg->GetRoot()->GetTransform();
    engine::GameObject* first = root->Find("first")->GetGameObject();
    engine::GameObject* second = root->Find("second")->GetGameObject();
    auto* rain = Find<UIFXObjectActive>(dlg, "rain");
    ASSERT_TRUE(rain);
    EXPECT_EQ(UIFXObjectActive::LiveCount(), 1u);
    EXPECT_TRUE(rain->GetGameObject()->ActiveSelf());

    first->SetActive(true);
    EXPECT_EQ(rain->showCount, 1);
    EXPECT_FALSE(rain->GetGameObject()->ActiveSelf());
    second->SetActive(true);
    EXPECT_TRUE(Logged("UIFXObjectKey repeated key fog object second"));
    // A repeated key does not replace its holder; the first object to take the key keeps it.
    EXPECT_EQ(UIFXObjectKey::Holder("fog"), first->GetComponent<UIFXObjectKey>());
    // Disabling the second frees the key although the first is still enabled.
    second->SetActive(false);
    EXPECT_FALSE(UIFXObjectKey::HasKey("fog"));
    EXPECT_EQ(rain->showCount, 0);
    EXPECT_TRUE(rain->GetGameObject()->ActiveSelf());
}

TEST_F(PanelTest, UIModeSwitchesItsObjects) {
    // hidden2 leaves DeactivedByUIMode out and is hidden in modes 2 and 5. Setting it to false
    // turns the rule round, so only2 is active in mode 2 alone.
    WriteDialog({.name = "uimode",
                 .children = {Child("hidden2", {{"UIModeObject", {{"UIMode", {2, 5}}}}}),
                              Child("only2", {{"UIModeObject", {{"UIMode", {2}}, {"DeactivedByUIMode", false}}}})}});
    auto dlg = Show("uimode");
    engine::GameObject* hidden2 = dlg->GetRoot()->GetTransform()->Find("hidden2")->GetGameObject();
    engine::GameObject* only2 = dlg->GetRoot()->GetTransform()->Find("only2")->GetGameObject();
    EXPECT_TRUE(hidden2->ActiveSelf());
    EXPECT_FALSE(only2->ActiveSelf());
    UIModeObject::SetUIMode(2);
    EXPECT_FALSE(hidden2->ActiveSelf());
    EXPECT_TRUE(only2->ActiveSelf());
    // The mode is set through a static method and belongs to no dialog. Going back to 0 restores
    // the activity both objects had at the start.
    UIModeObject::SetUIMode(0);
    EXPECT_TRUE(hidden2->ActiveSelf());
    EXPECT_FALSE(only2->ActiveSelf());
}

TEST_F(PanelTest, ReverseActiveSwitchesItsPartner) {
    // The partner's path is resolved from the switch's own node, hence the leading "..". The
    // switch starts inactive, so the partner is first seen untouched.
    WriteDialog(
        {.name = "uirev",
         .children = {Child("partner"), Child("switch", {{"UIReverseActive", {{"reversObj", "../partner"}}}}, false)}});
    auto dlg = Show("uirev");
    engine::GameObject* partner = dlg->GetRoot()->GetTransform()->Find("partner")->GetGameObject();
    engine::GameObject* sw = dlg->GetRoot()->GetTransform()->Find("switch")->GetGameObject();
    EXPECT_TRUE(partner->ActiveSelf());
    sw->SetActive(true);
    EXPECT_FALSE(partner->ActiveSelf());
    sw->SetActive(false);
    EXPECT_TRUE(partner->ActiveSelf());
}

TEST_F(PanelTest, ReverseActiveExReachesNodesOfDialogsThatLoadLater) {
    WriteDialog({.name = "uiowner",
                 .children = {Child("cover", {{"UIReverseActiveEx", {{"targetUIComPaths", {"uibag2/panel/tip"}}}}})}});
    // The target path "uibag2/panel/tip" is the dialog's name followed by the node path below its
    // root, so the tree has to have exactly these names.
    engine::PrefabNode panel = Child("panel");
    panel.children.push_back(Child("tip"));
    WriteDialog({.name = "uibag2", .children = {panel}});
    auto owner = Show("uiowner");
    // The owner is registered under the full path although uibag2 has not been shown yet. That
    // entry is what lets the target find its owner later.
    EXPECT_EQ(UIReverseActiveEx::Owners("uibag2/panel/tip").size(), 1u);
    auto bag = Show("uibag2");
    engine::GameObject* tip = bag->GetRoot()->GetTransform()->Find("panel/tip")->GetGameObject();
    // Initialised after its owner, the target took its state then.
    EXPECT_FALSE(tip->ActiveSelf());
    engine::GameObject* cover = owner->GetRoot()->GetTransform()->Find("cover")->GetGameObject();
    cover->SetActive(false);
    EXPECT_TRUE(tip->ActiveSelf());
    cover->SetActive(true);
    EXPECT_FALSE(tip->ActiveSelf());

    // The script name is matched anywhere in the path: "uibag" reaches "uibag2/...".
    cover->SetActive(false);
    // With cover inactive, tip ought to be active. Switching it off by hand means that only the
    // following call can bring it back.
    tip->SetActive(false);
    UIReverseActiveEx::OnDlgInit("uibag");
    EXPECT_TRUE(tip->ActiveSelf());
}

}  // namespace
