// The skill stick as a bundle carries it, with its authored script functions: nothing before the
// rest position is set, the press cool-down, the camera-relative direction and strength of a
// drag, the cancel area's crossings and the release into it, the click, and the touch zone
// shrunk to the stick on release.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/OVCameraManager.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/FirstScene.h"
#include "ui/widgets/UISkillstick.h"
#include "ui/widgets/UIWidgetTypes.h"

namespace {

class SkillstickTest : public ovtest::FirstSceneTest {
protected:
    void SetUp() override {
        FirstSceneTest::SetUp();
        UIWidgetTypes::Register();
        StartScripts({}, R"(
skill = {}
local function rec(name, index, ...)
  local t = { string.format('%d', index) }
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    -- Rounded to thousandths, so that a zero computed as -1e-16 reads 0.000.
    t[#t + 1] = type(v) == 'number' and string.format('%.3f', math.floor(v * 1000 + 0.5) / 1000) or tostring(v)
  end
  CALLS[#CALLS + 1] = name .. '(' .. table.concat(t, ', ') .. ')'
end
function skill.down(...) rec('down', ...) end
function skill.drag(...) rec('drag', ...) end
function skill.up(...) rec('up', ...) end
function skill.cancel(...) rec('cancel', ...) end
function skill.area(...) rec('area', ...) end
)");
        // The main camera looks along +x: straight up on the screen is +x on the ground, right is -z.
        OVCameraManager::Instance().Init();
        engine::Camera* camera = OVCameraManager::Instance().mainCamera();
        ASSERT_NE(camera, nullptr);
        camera->GetTransform()->SetRotation(engine::Quaternion::LookRotation({1, 0, 0}, {0, 1, 0}));

        // The touch zone at the origin; base and stick at its centre; the cancel area to the right.
        root = engine::GameObject::Create("skill");
        root->SetActive(false);
        engine::RectTransform::Of(root)->SetSizeDelta({400, 400});
        for (const char* name : {"base", "stick", "cancel"}) {
            engine::GameObject* child = engine::GameObject::Create(name);
            child->GetTransform()->SetParent(root->GetTransform(), false);
            engine::RectTransform* rt = engine::RectTransform::Of(child);
            rt->SetSizeDelta({100, 100});
            if (std::string(name) == "cancel") rt->SetAnchoredPosition({300, 0});
            engine::ComponentRegistry::Add(*child, "Image", {}, {});
        }
        stick = static_cast<UISkillstick*>(engine::ComponentRegistry::Add(
            *root, "UISkillstick",
            {{"JoystickBase", "base"},
             {"Stick", "stick"},
             {"TouchZone", ""},
             {"CancelImage", "cancel"},
             {"SnapsToFinger", false},
             {"LuaPointerDownFunc", "skill.down"},
             {"LuaPointerDragFunc", "skill.drag"},
             {"LuaPointerUpFunc", "skill.up"},
             {"LuaPointerUpCancelFunc", "skill.cancel"},
             {"LuaPointerDragChangeArea", "skill.area"}},
            {}));
        root->SetActive(true);
        ASSERT_NE(stick, nullptr);
    }
    static engine::PointerEventData At(float x, float y) { return engine::PointerEventData::At({x, y}); }
    void Down(float x, float y) {
        auto e = At(x, y);
        stick->OnPointerDown(e);
    }
    void Drag(float x, float y) {
        auto e = At(x, y);
        stick->OnDrag(e);
    }
    void Up(float x, float y) {
        auto e = At(x, y);
        stick->OnPointerUp(e);
    }
    engine::Vector2 ZoneSize() const {
        const engine::Rect r = root->GetComponent<engine::RectTransform>()->rect();
        return {r.width, r.height};
    }

    engine::GameObject* root = nullptr;
    UISkillstick* stick = nullptr;
};

TEST_F(SkillstickTest, NothingHappensBeforeTheRestPositionIsSet) {
    Frames(5);
    Down(0, 0);
    Drag(0, 60);
    Up(0, 60);
    auto click = At(0, 0);
    stick->OnPointerClick(click);
    EXPECT_TRUE(Calls().empty()) << ::testing::PrintToString(Calls());
    EXPECT_FALSE(stick->pointerDown());
}

TEST_F(SkillstickTest, DragReportsTheCameraRelativeDirectionAndStrengthAndTheCancelArea) {
    stick->SetSkillIndex(4);
    stick->SetInitialStickPos(0, 0);
    Frames(4);  // past the cool-down of the run's start
    Down(0, 0);
    Drag(0, 60);     // straight up, half the range
    Drag(-240, 0);   // left, beyond the range
    Drag(300, 0);    // into the cancel area
    Drag(100, 0);    // out again
    Drag(300, 10);   // in again
    Up(300, 10);     // released inside
    EXPECT_EQ(Calls(), (std::vector<std::string>{
                           "down(4, 1.000, 0.000, 0.000)",
                           "drag(4, 1.000, 0.000, 0.000)",  // the press drags where it went down
                           "drag(4, 1.000, 0.000, 0.500)",
                           "drag(4, 0.000, 1.000, 1.000)",
                           "area(4, true, 0.000, -1.000, 1.000)",
                           "drag(4, 0.000, -1.000, 1.000)",
                           "area(4, false, 0.000, -1.000, 0.833)",
                           "drag(4, 0.000, -1.000, 0.833)",
                           "area(4, true, 0.033, -0.999, 1.000)",
                           "drag(4, 0.033, -0.999, 1.000)",
                           "cancel(4, 0.033, -0.999, 1.000)",
                       }));
    EXPECT_EQ(ZoneSize(), (engine::Vector2{100, 100})) << "the touch zone shrinks to the stick";
    EXPECT_EQ(stick->GetTransform()->Find("stick")->GetComponent<engine::RectTransform>()->anchoredPosition(),
              (engine::Vector2{0, 0}));
}

TEST_F(SkillstickTest, APressWithinTheCoolDownOfAReleaseClickOrResetIsIgnored) {
    stick->SetInitialStickPos(0, 0);
    Frames(4);
    Down(0, 0);
    Drag(0, 0);  // no offset: strength 0, the camera's forward
    Up(0, 0);
    const std::vector<std::string> first{"down(0, 1.000, 0.000, 0.000)", "drag(0, 1.000, 0.000, 0.000)",
                                         "drag(0, 1.000, 0.000, 0.000)", "up(0, 1.000, 0.000, 0.000)"};
    EXPECT_EQ(Calls(), first);
    ClearCalls();
    Frames(2);  // 0.2 s after the release
    Down(0, 0);
    Drag(0, 60);
    EXPECT_TRUE(Calls().empty()) << ::testing::PrintToString(Calls());
    Up(0, 60);  // a release without a press still counts as the last one
    Frames(4);
    Down(0, 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"down(0, 1.000, 0.000, 0.000)", "drag(0, 1.000, 0.000, 0.000)"}));
    Up(0, 0);
    ClearCalls();
    auto click = At(0, 0);
    stick->OnPointerClick(click);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"down(0, 1.000, 0.000, 0.000)", "up(0, 1.000, 0.000, 0.000)"}))
        << "a click has no cool-down";
    Frames(4);
    ClearCalls();
    stick->Reset();
    Down(0, 0);
    EXPECT_TRUE(Calls().empty()) << "a reset starts the cool-down too";
}

}  // namespace
