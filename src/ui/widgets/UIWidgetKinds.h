#pragma once
// Widgets a UI node keeps a slot for whose operations are not built yet: each is a component
// type that bundles can carry and a node can find, and nothing more. Each moves to its own
// files when its operations arrive.

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/render/Color.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "resources/AssetTypes.h"

class UIActorModel : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIActorModel";
};
class UISkillstick : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UISkillstick";
};
class UIScreenShot : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIScreenShot";
};
// Plays frames on the image of its object: LoadSprites(atlas, name) loads "ui/{atlas}.bundle"
// and takes, in bundle order, the sprites whose names begin with the name; each frame shows for
// its time of frameTimes (the last time repeats; 0.1 s without any), looping, by game time.
class UIFrameAnimation : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIFrameAnimation";
    static constexpr float DefaultFrameTime = 0.1f;
    ~UIFrameAnimation() override;

    void LoadSprites(const std::string& atlas, const std::string& name);
    void UnloadSprites();
    std::vector<float> frameTimes;
    bool useNativeSize = false;
    const std::vector<std::shared_ptr<engine::Sprite>>& frames() const { return m_Frames; }
    int currentFrame() const { return m_Frame; }

    void Update() override;
    void OnDestroy() override { UnloadSprites(); }

private:
    void OnLoaded(const AssetObjects& objs);
    void Show();
    void Detach();
    std::vector<std::shared_ptr<engine::Sprite>> m_Frames;
    std::string m_Prefix;
    std::string m_Bundle;  // the bundle the frames came from, referenced while they are held
    std::string m_Loading;
    std::uint32_t m_TaskId = 0;
    LoadMultiAction m_OnLoaded;
    int m_Frame = 0;
    float m_Elapsed = 0;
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
// Shows a local PNG file in the image of its object. A file that cannot be read or decoded is
// logged and the image keeps what it showed.
class UIImagePhoto : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIImagePhoto";
    // False when the file was not shown.
    bool SetImageFile(const std::string& file);
    // Photos load at once, so there is never a load to stop; counted for the callers' sake.
    void StopLoading() { ++m_Stops; }
    int stopCount() const { return m_Stops; }
    const std::string& file() const { return m_File; }

private:
    std::shared_ptr<engine::Sprite> m_Sprite;
    std::string m_File;
    int m_Stops = 0;
};
class UILive2D : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UILive2D";
};
// Pages side by side in a scroll view: the pages are the active children of the scroll view's
// content, counted by InitListPage; stepping moves one page, clamped at the ends, and puts the
// scroll view of the same object at that page's normalised position.
class UIPageScrollView : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIPageScrollView";
    // Horizontal pages unless vertical.
    bool vertical = false;
    void InitListPage();
    void ScrollPre() { ScrollToPage(m_Page - 1); }
    void ScrollNext() { ScrollToPage(m_Page + 1); }
    int pageCount() const { return m_Count; }
    int currentPage() const { return m_Page; }

private:
    void ScrollToPage(int page);
    int m_Count = 0;
    int m_Page = 0;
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
