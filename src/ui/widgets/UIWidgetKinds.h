#pragma once
// Widgets a UI node keeps a slot for whose operations are not built yet: each is a component
// type that bundles can carry and a node can find, and nothing more. Each moves to its own
// files when its operations arrive (the media widgets have: included here for the callers).

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/math/Vector3.h"
#include "engine/render/Color.h"
#include "engine/render/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "resources/AssetTypes.h"
#include "ui/widgets/UIActorModel.h"
#include "ui/widgets/UIDynamicEffect.h"
#include "ui/widgets/UIFrameAnimation.h"
#include "ui/widgets/UIIconLoader.h"
#include "ui/widgets/UIImagePhoto.h"
#include "ui/widgets/UIPageScrollView.h"
#include "ui/widgets/UIPlayVideo.h"
#include "ui/widgets/UIScreenShot.h"

class UISkillstick : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UISkillstick";
    int skillIndex = 0;
    engine::Vector2 initialStickPos;
    bool posInitialed = false;
    int resets = 0;
    void SetSkillIndex(int index) { skillIndex = index; }
    void SetInitialStickPos(float x, float y) { initialStickPos = {x, y}; }
    void Reset() { ++resets; }
    void SetPosInitialed(bool on) { posInitialed = on; }
};
// A light pop-up label: a text and a colour, drawn by its own effect.
class UIPopText : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIPopText";
    const std::string& text() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }
    const engine::Color& color() const { return m_Color; }
    void SetColor(const engine::Color& color) { m_Color = color; }

private:
    std::string m_Text;
    engine::Color m_Color{1, 1, 1, 1};
};
// The 2D-character preview's least form: model, offsets and scales are kept for the renderer.
class UILive2D : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UILive2D";
    std::string model;
    engine::Vector3 baseOffset, offset, baseScale{1, 1, 1}, scale{1, 1, 1};
    void SetModel(const std::string& path) { model = path; }
    void SetBaseOffset(const engine::Vector3& v) { baseOffset = v; }
    void SetOffset(float x, float y, float z) { offset = {x, y, z}; }
    void SetBaseScale(const engine::Vector3& v) { baseScale = v; }
    void SetScale(float x, float y, float z) { scale = {x, y, z}; }
};
// Texts that reveal (typewriter) or scroll (marquee) their text. Setting a changed text
// through them starts the reveal or the scroll again; the same text again leaves it running.
class UIDynamicText : public engine::Text {
public:
    static constexpr const char* TypeName = "UIDynamicText";
    void SetText(std::string text);
    // How many times the reveal began.
    int revealStarts() const { return m_Starts; }

private:
    std::string m_Shown;
    int m_Starts = 0;
};
class UIScrollText : public engine::Text {
public:
    static constexpr const char* TypeName = "UIScrollText";
    void SetText(std::string text);
    int scrollStarts() const { return m_Starts; }

private:
    std::string m_Shown;
    int m_Starts = 0;
};

// Re-splits the text of its object into lines of about equal width: as many lines as the text
// needs at the rectangle's width, each break at the character where the running width passes
// its share. Line breaks already in the text are replaced.
class UITextAutoChangeLine : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UITextAutoChangeLine";
    void ChangeLine();
};

// Sizes a rectangle to the preferred size of a text: the width, then the height at that width.
class UIContentFitText : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIContentFitText";
    bool horizontalFit = true;
    bool verticalFit = true;
    void FitContent(engine::Text* text, engine::RectTransform* rect);
};
