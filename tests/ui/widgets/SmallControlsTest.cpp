// The small controls as bundles carry them, stepped by engine frames: the health bar's trail
// (delay, linear movement, the wrapping way round, a second hit during the movement, filled and
// anchored trails), the toggle's visuals, the button's tint and the UI sounds.

#include <gtest/gtest.h>

#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UIComponentTypes.h"
#include "scene/OVAudioManager.h"
#include "ui/widgets/UIAudioPlay.h"
#include "ui/widgets/UIButtonClickColor.h"
#include "ui/widgets/UIHPBar.h"
#include "ui/widgets/UIToggleExtend.h"
#include "ui/widgets/UIWidgetTypes.h"

namespace {

// Builds controls from the component registry by type name and steps the engine by hand. The
// default step is 0.1 s, so a number of frames reads as tenths of a second.
class SmallControls : public ::testing::Test {
protected:
    void SetUp() override {
        // Engine and widget types both have to be registered before ComponentRegistry::Add can
        // create them by name.
        engine::RegisterUIComponentTypes();
        UIWidgetTypes::Register();
    }
    static void Frame(float dt = 0.1f) { engine::Engine::Instance().Step(dt); }
    static void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // A slider at `value` with a trail child "trail" (filled or plain) and the bar on the slider.
    UIHPBar* Bar(float value, nlohmann::json bar, bool filled = true,
                 engine::Slider::Direction direction = engine::Slider::Direction::LeftToRight) {
        root = engine::GameObject::Create("hp");
        // The object stays inactive while it is put together, so that the bar wakes up with its
        // slider, its trail and its fields already there.
        root->SetActive(false);
        engine::RectTransform::Of(root);
        auto* slider = static_cast<engine::Slider*>(engine::ComponentRegistry::Add(*root, "Slider", {}, {}));
        slider->SetDirection(direction);
        slider->SetValue(value);
        engine::GameObject* child = engine::GameObject::Create("trail");
        child->GetTransform()->SetParent(root->GetTransform(), false);
        engine::RectTransform::Of(child);
        trail = static_cast<engine::Image*>(engine::ComponentRegistry::Add(*child, "Image", {}, {}));
        // The kind of image decides how the trail is drawn: a filled one through fillAmount, a
        // plain one through its anchors.
        trail->type = filled ? engine::Image::Type::Filled : engine::Image::Type::Simple;
        // A reference is given by the child's name, so this has to match the object created above.
        bar["m_animeImage"] = "trail";
        auto* hp = static_cast<UIHPBar*>(engine::ComponentRegistry::Add(*root, "UIHPBar", bar, {}));
        root->SetActive(true);
        // One frame for the bar to start, so that a value set by the test counts as a change from
        // the initial one.
        Frame();
        return hp;
    }
    engine::Slider* Slider() const { return root->GetComponent<engine::Slider>(); }
    // Both point to what the latest Bar call built; a second call replaces them without destroying
    // the earlier object.
    engine::GameObject* root = nullptr;
    engine::Image* trail = nullptr;
};

TEST_F(SmallControls, TheTrailWaitsThenMovesLinearlyAndAChangeStartsFromThePreviousTarget) {
    Bar(1.0f, nlohmann::json::object());
    EXPECT_FLOAT_EQ(trail->fillAmount(), 1.0f);
    Slider()->SetValue(0.6f);
    Frames(4);
    EXPECT_FLOAT_EQ(trail->fillAmount(), 1.0f) << "still at 0.4 s";
    // The numbers fit a delay of 0.5 s and a movement of 1 s: at 1.0 s the trail is half way from
    // 1.0 to 0.6, which is 0.8, and by 1.6 s it has arrived.
    Frames(6);
    EXPECT_NEAR(trail->fillAmount(), 0.8f, 1e-4) << "half way at 1.0 s";
    Frames(6);
    EXPECT_NEAR(trail->fillAmount(), 0.6f, 1e-4);
    // A second hit during the delay: the trail goes at once to the first hit's value.
    Slider()->SetValue(0.4f);
    Frames(2);
    Slider()->SetValue(0.2f);
    // No frame has run since the second hit, so the jump to 0.4 happens as the slider changes. The
    // delay then starts afresh: 1.0 s later the trail is half way from 0.4 to 0.2.
    EXPECT_NEAR(trail->fillAmount(), 0.4f, 1e-4);
    Frames(10);
    EXPECT_NEAR(trail->fillAmount(), 0.3f, 1e-4);
}

// From 0.8 up to 0.2 by way of the end is a distance of 0.4, covered in 0.8 s, so 0.05 in each
// frame: 0.9 after two frames, the end after four, 0.1 after six. The second case mirrors this
// downwards and passes zero between frames 4 and 5.
TEST_F(SmallControls, AReversedTrailWrapsRoundTheBar) {
    struct Case {
        const char* what;
        float from, to;
        std::vector<std::pair<int, float>> shows;  // tenths of a second into the movement, value
    } cases[] = {
        {"down the wrapping way up", 0.8f, 0.2f, {{2, 0.9f}, {4, 0.0f}, {6, 0.1f}, {11, 0.2f}}},
        {"up the wrapping way down", 0.2f, 0.8f, {{2, 0.1f}, {5, 0.95f}, {6, 0.9f}, {11, 0.8f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a delay the movement starts with the change, so the frames counted below are all
        // movement.
        Bar(c.from, {{"AnimeAddReverse", true}, {"AnimeReduceReverse", true}, {"StartTimeInterval", 0},
                     {"AnimeTimeInterval", 0.8}});
        Slider()->SetValue(c.to);
        int at = 0;
        for (auto [tenths, value] : c.shows) {
            // The times in the table count from the start of the movement, so only the difference
            // to the previous entry is stepped.
            Frames(tenths - at);
            at = tenths;
            const float shown = trail->fillAmount();
            // Distance measured round the bar, where 0 and 1 are the same place: 1.0 shown for an
            // expected 0.0 gives min(1, 0) = 0.
            EXPECT_NEAR(std::min(std::fabs(shown - value), 1 - std::fabs(shown - value)), 0, 1e-3) << tenths;
        }
        // Removes this round's bar at once, before the next round builds its own under the same
        // name.
        engine::Object::DestroyImmediate(root);
    }
}

TEST_F(SmallControls, HealingAtOnceAndAnAnchoredTrail) {
    Bar(0.5f, {{"AnimeWhenAdd", false}}, false, engine::Slider::Direction::RightToLeft);
    engine::RectTransform* rt = trail->rectTransform();
    // From right to left the trail occupies 1 - value up to 1: a value of 0.5 puts the left anchor
    // at 0.5, and 0.9 puts it at 0.1, while the right anchor stays at 1.
    EXPECT_FLOAT_EQ(rt->anchorMin().x, 0.5f) << "a right-to-left trail shrinks from the left";
    Slider()->SetValue(0.9f);
    // Checked without a frame in between, so the anchor has to move within SetValue itself.
    EXPECT_NEAR(rt->anchorMin().x, 0.1f, 1e-5) << "an increase without animation shows at once";
    EXPECT_FLOAT_EQ(rt->anchorMax().x, 1);
}

// A movement without a duration cannot divide by it: the target shows once the delay is over.
TEST_F(SmallControls, ATrailWithoutADurationJumpsAfterTheDelay) {
    Bar(1.0f, {{"AnimeTimeInterval", 0}});
    Slider()->SetValue(0.3f);
    // At 0.4 s the delay is still running and the old value shows; by 0.6 s it is over and the
    // target is there with no value in between.
    Frames(4);
    EXPECT_FLOAT_EQ(trail->fillAmount(), 1.0f);
    Frames(2);
    EXPECT_FLOAT_EQ(trail->fillAmount(), 0.3f);
}

TEST_F(SmallControls, ToggleVisualsAndButtonTintFollowTheState) {
    engine::GameObject* go = engine::GameObject::Create("tg");
    go->SetActive(false);
    engine::RectTransform::Of(go);
    auto* toggle = static_cast<engine::Toggle*>(engine::ComponentRegistry::Add(*go, "Toggle", {}, {}));
    for (const char* name : {"on", "off"}) {
        engine::GameObject* child = engine::GameObject::Create(name);
        child->GetTransform()->SetParent(go->GetTransform(), false);
        engine::RectTransform::Of(child);
        engine::ComponentRegistry::Add(*child, "Image", {}, {});
    }
    // Set before the extension is added, so the first frame has to pick up a state that it never
    // saw change.
    toggle->SetIsOn(true);
    engine::ComponentRegistry::Add(*go, "UIToggleExtend", {{"transToggleOn", "on"}, {"transToggleOff", "off"}}, {});
    go->SetActive(true);
    Frame();
    engine::GameObject* on = go->GetTransform()->Find("on")->GetGameObject();
    engine::GameObject* off = go->GetTransform()->Find("off")->GetGameObject();
    EXPECT_TRUE(on->ActiveSelf());
    EXPECT_FALSE(off->ActiveSelf());
    // The toggle's target graphic moves along with the visible image, so that its tint acts on the
    // one the player sees.
    EXPECT_EQ(toggle->targetGraphic(), on->GetComponent<engine::Image>());
    toggle->SetIsOn(false);
    Frame();
    EXPECT_FALSE(on->ActiveSelf());
    EXPECT_TRUE(off->ActiveSelf());
    EXPECT_EQ(toggle->targetGraphic(), off->GetComponent<engine::Image>());

    engine::GameObject* b = engine::GameObject::Create("btn");
    b->SetActive(false);
    engine::RectTransform::Of(b);
    auto* button = static_cast<engine::Button*>(engine::ComponentRegistry::Add(*b, "Button", {}, {}));
    // The two images are reused as the toggle left them, "on" hidden and "off" shown. That is why
    // the button first targets its second image.
    on->GetTransform()->SetParent(b->GetTransform(), false);
    off->GetTransform()->SetParent(b->GetTransform(), false);
    engine::ComponentRegistry::Add(*b, "UIButtonClickColor", {{"image1", "on"}, {"image2", "off"}}, {});
    b->SetActive(true);
    Frame();
    EXPECT_EQ(button->targetGraphic(), off->GetComponent<engine::Image>()) << "the first image is hidden";
    // Now both images are active, and the first one takes precedence.
    on->SetActive(true);
    Frame();
    EXPECT_EQ(button->targetGraphic(), on->GetComponent<engine::Image>());
}

TEST_F(SmallControls, UISoundsStopThePreviousOneAndClicksGetAHandler) {
    engine::GameObject* go = engine::GameObject::Create("snd");
    go->SetActive(false);
    auto* play = static_cast<UIAudioPlay*>(engine::ComponentRegistry::Add(
        *go, "UIAudioPlay",
        {{"awakeAudioname", "audio/open.bundle"}, {"clickAudioname", "audio/click.bundle"}, {"autoStop", true}}, {}));
    go->SetActive(true);
    // Activating the object starts the awake sound at once, before any frame. An id of 0 means
    // that there is no sound.
    const int first = play->AudioId();
    ASSERT_NE(first, 0);
    Frame();
    auto* handler = go->GetComponent<UIAudioPlayClickHandler>();
    ASSERT_NE(handler, nullptr) << "added on the first frame";
    // With autoStop, hiding the object stops its sound and sets the id back to 0, so the old id is
    // kept in a variable to ask the audio manager about it.
    go->SetActive(false);
    EXPECT_EQ(play->AudioId(), 0) << "autoStop";
    EXPECT_FALSE(OVAudioManager::Instance().IsPlaying(first));
    go->SetActive(true);
    const int second = play->AudioId();
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_FALSE(OVAudioManager::Instance().IsPlaying(second)) << "a second showing stops the first sound";
    auto click = engine::PointerEventData::At({0, 0});
    // The handler is called directly. Afterwards AudioId() refers to the click sound and no longer
    // to the one from the last showing.
    handler->OnPointerClick(click);
    EXPECT_EQ(OVAudioManager::Instance().GetSoundObject(play->AudioId())->SoundName(), "audio/click.bundle");
    // The audio manager is a singleton, so the sounds still held are released before the next
    // test.
    OVAudioManager::Instance().Release();
}

}  // namespace
