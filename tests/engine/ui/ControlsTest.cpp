// Toggles and their groups, sliders, scroll bars and input fields: values, notices and input.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/InputField.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/ToggleGroup.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;
using uitest::ExpectNear;

namespace {

class Controls : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        canvas = MakeCanvas();
    }
    GameObject* canvas = nullptr;
};

TEST_F(Controls, ToggleGroupKeepsExactlyOneOn) {
    GameObject* groupGo = GameObject::Create("group", canvas);
    auto* group = groupGo->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    std::vector<std::string> notices;
    for (int i = 0; i < 3; ++i) {
        Image* img = MakeImage(groupGo, "t" + std::to_string(i), -200.0f + 200 * i, 0, 100, 100);
        auto* t = img->GetGameObject()->AddComponent<Toggle>();
        t->SetIsOnWithoutNotify(i == 0);
        t->SetGroup(group);
        t->onValueChanged += Delegate<void(bool)>(
            [&notices, i](bool on) { notices.push_back("t" + std::to_string(i) + (on ? "+" : "-")); });
        toggles.push_back(t);
    }
    EXPECT_TRUE(group->AnyTogglesOn());
    toggles[2]->SetIsOn(true);
    EXPECT_EQ(notices, (std::vector<std::string>{"t0-", "t2+"}));
    EXPECT_FALSE(toggles[0]->isOn());
    // The last one on cannot be switched off (a click on it changes nothing)...
    notices.clear();
    EventSystem::current()->Click({840, 360});
    EXPECT_TRUE(toggles[2]->isOn());
    EXPECT_TRUE(notices.empty());
    // ...unless the group allows it.
    group->allowSwitchOff = true;
    EventSystem::current()->Click({840, 360});
    EXPECT_FALSE(toggles[2]->isOn());
    EXPECT_FALSE(group->AnyTogglesOn());
    EXPECT_EQ(notices, (std::vector<std::string>{"t2-"}));

    // Without notify nothing is told, and the group still turns the others off quietly.
    notices.clear();
    toggles[1]->SetIsOnWithoutNotify(true);
    toggles[0]->SetIsOnWithoutNotify(true);
    EXPECT_TRUE(notices.empty());
    EXPECT_FALSE(toggles[1]->isOn());
    EXPECT_EQ(group->ActiveToggles(), (std::vector<Toggle*>{toggles[0]}));
    group->SetAllTogglesOff(false);
    EXPECT_FALSE(group->AnyTogglesOn());
}

TEST_F(Controls, ToggleCheckMarkFollowsTheState) {
    Image* box = MakeImage(canvas, "box", 0, 0, 20, 20);
    Image* mark = MakeImage(box->GetGameObject(), "mark", 0, 0, 10, 10);
    auto* t = box->GetGameObject()->AddComponent<Toggle>();
    t->SetGraphic(mark);
    EXPECT_TRUE(mark->IsEnabled());
    t->SetIsOn(false);
    EXPECT_FALSE(mark->IsEnabled());
    EXPECT_EQ(t->group(), nullptr);
}

TEST_F(Controls, SliderClampsRoundsAndNotifiesOnChangesOnly) {
    Image* bar = MakeImage(canvas, "slider", 0, 0, 200, 20);  // x 540..740
    auto* s = bar->GetGameObject()->AddComponent<Slider>();
    std::vector<float> seen;
    s->onValueChanged += Delegate<void(float)>([&](float v) { seen.push_back(v); });
    s->SetMaxValue(10);
    s->SetValue(4.4f);
    s->SetValue(4.4f);
    s->SetValue(25);
    EXPECT_EQ(seen, (std::vector<float>{4.4f, 10}));
    s->SetWholeNumbers(true);  // 10 stays 10
    s->SetValue(3.6f);
    EXPECT_FLOAT_EQ(s->value(), 4);
    EXPECT_FLOAT_EQ(s->normalizedValue(), 0.4f);
    s->SetMaxValue(2);  // clamps the value, and says so
    EXPECT_FLOAT_EQ(s->value(), 2);
    EXPECT_FLOAT_EQ(seen.back(), 2);
    seen.clear();
    s->SetValueWithoutNotify(0);
    EXPECT_TRUE(seen.empty());

    // Pressing three quarters along the bar sets three quarters of the range.
    s->SetWholeNumbers(false);
    s->SetMaxValue(100);
    EventSystem::current()->PointerDown({690, 360});
    EXPECT_NEAR(s->value(), 75, 1e-3f);
    EventSystem::current()->PointerMove({560, 360});
    EXPECT_NEAR(s->value(), 10, 1e-3f);
    EventSystem::current()->PointerUp({560, 360});

    // The fill follows the value through its anchors.
    RectTransform* fill = MakeRect(bar->GetGameObject(), "fill", 0, 0, 0, 0);
    s->SetFillRect(fill);
    ExpectNear(fill->anchorMax(), {0.1f, 0.5f});
    s->SetDirection(Slider::Direction::RightToLeft);
    ExpectNear(fill->anchorMin(), {0.9f, 0.5f});
}

TEST_F(Controls, ScrollbarSnapsToStepsAndMovesItsHandle) {
    Image* bar = MakeImage(canvas, "bar", 0, 0, 200, 20);
    auto* sb = bar->GetGameObject()->AddComponent<Scrollbar>();
    RectTransform* handle = MakeRect(bar->GetGameObject(), "handle", 0, 0, 0, 0);
    sb->SetHandleRect(handle);
    sb->SetSize(0.25f);
    std::vector<float> seen;
    sb->onValueChanged += Delegate<void(float)>([&](float v) { seen.push_back(v); });
    sb->SetValue(0.5f);
    ExpectNear(handle->anchorMin(), {0.375f, 0.5f});  // the other axis is left as it was
    ExpectNear(handle->anchorMax(), {0.625f, 0.5f});
    sb->SetNumberOfSteps(3);  // 0, 0.5, 1
    sb->SetValue(0.7f);       // still the middle step: no change, no notice
    sb->SetValue(0.8f);
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
    sb->SetValue(-3);
    EXPECT_FLOAT_EQ(sb->value(), 0);
}

TEST_F(Controls, InputFieldTypingLimitsAndEndOfEdit) {
    Image* box = MakeImage(canvas, "name", 0, 0, 200, 40);
    auto* field = box->GetGameObject()->AddComponent<InputField>();
    auto* label = MakeRect(box->GetGameObject(), "Text", 0, 0, 200, 40)->GetGameObject()->AddComponent<Text>();
    auto* hint = MakeRect(box->GetGameObject(), "Placeholder", 0, 0, 200, 40)->GetGameObject()->AddComponent<Text>();
    field->SetTextComponent(label);
    field->SetPlaceholder(hint);
    EXPECT_TRUE(hint->IsEnabled());
    std::vector<std::string> changes, ends;
    field->onValueChanged += Delegate<void(const std::string&)>([&](const std::string& s) { changes.push_back(s); });
    field->onEndEdit += Delegate<void(const std::string&)>([&](const std::string& s) { ends.push_back(s); });

    EXPECT_FALSE(field->TypeText("x"));  // not focused
    EventSystem::current()->Click({640, 360});
    EXPECT_TRUE(field->isFocused());
    field->SetCharacterLimit(4);
    EXPECT_TRUE(field->TypeText("ab\xE4\xBD\xA0zz"));  // a, b, one CJK character, then the limit
    EXPECT_EQ(field->text(), "ab\xE4\xBD\xA0z");
    EXPECT_EQ(label->text(), field->text());
    EXPECT_FALSE(hint->IsEnabled());
    EXPECT_TRUE(field->Backspace());
    EXPECT_EQ(field->text(), "ab\xE4\xBD\xA0");
    // A line break ends the edit of a single-line field.
    field->TypeText("\n");
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"ab\xE4\xBD\xA0"}));
    EXPECT_EQ(changes.size(), 2u);

    // Set by code: cut to the limit, told once.
    field->SetText("123456");
    EXPECT_EQ(field->text(), "1234");
    field->SetTextWithoutNotify("");
    EXPECT_EQ(changes.size(), 3u);
    EXPECT_TRUE(hint->IsEnabled());

    // Content types filter typed characters; losing the selection ends the edit.
    field->contentType = InputField::ContentType::IntegerNumber;
    field->ActivateInputField();
    field->TypeText("-1a2-");
    EXPECT_EQ(field->text(), "-12");
    EventSystem::current()->Click({10, 10});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends.back(), "-12");
    field->contentType = InputField::ContentType::Password;
    field->SetText("pw");
    EXPECT_EQ(label->text(), "**");
}

}  // namespace
