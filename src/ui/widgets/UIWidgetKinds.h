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
#include "ui/widgets/UIDynamicEffect.h"
#include "ui/widgets/UIFrameAnimation.h"
#include "ui/widgets/UIIconLoader.h"
#include "ui/widgets/UIImagePhoto.h"
#include "ui/widgets/UIPlayVideo.h"
#include "ui/widgets/UIScreenShot.h"

// The actor preview's least form: the calls the scripts make are kept (pose and model values are
// stored before they are applied, so the full preview applies them once its actor is built);
// nothing is loaded or posed yet, queries give their neutral answers and effects return 0.
class UIActorModel : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIActorModel";
    struct MountCall {
        std::string mount, point, action, runAction, specialAction;
    };
    std::string actorModel, actorBackupModel, sceneModel, multiSceneModel, leftWeaponModel;
    bool multiSceneShown = false;
    bool leftWeaponPoint = false;
    float actorScale = 1;
    engine::Vector3 actorOffset, actorRotation, pointRotation, mountOffset, mountRotation;
    MountCall mounted;
    bool isMounted = false;
    std::string lastAnimation;
    std::string idleEmotion;
    int effectsAsked = 0;
    bool lastEffectUsedUIModel = false;

    virtual void SetActorModel(const std::string& file) { actorModel = file; }
    virtual void SetActorBackupModel(const std::string& file) { actorBackupModel = file; }
    virtual void SetSceneModel(const std::string& path) { sceneModel = path; }
    virtual void SetMultiSceneModel(const std::string& path, bool show) {
        multiSceneModel = path;
        multiSceneShown = show;
    }
    virtual void SetLeftWeaponModel(const std::string& path) { leftWeaponModel = path; }
    virtual void SetLeftWeaponPoint(bool has) { leftWeaponPoint = has; }
    virtual void SetActorScale(float scale) { actorScale = scale; }
    virtual float GetActorScale() const { return actorScale; }
    virtual void SetActorOffset(float x, float y, float z) { actorOffset = {x, y, z}; }
    virtual void SetActorRotation(float x, float y, float z) { actorRotation = {x, y, z}; }
    virtual void ResetActorRotation() { actorRotation = {}; }
    virtual void SetActorPointRotation(float x, float y, float z) { pointRotation = {x, y, z}; }
    virtual void SetMountOffset(float x, float y, float z) { mountOffset = {x, y, z}; }
    virtual void SetMountRotation(float x, float y, float z) { mountRotation = {x, y, z}; }
    virtual void Mount(MountCall call) {
        mounted = std::move(call);
        isMounted = true;
    }
    virtual void UnMount() { isMounted = false; }
    virtual void SetIdleEmotion(const std::string& emotion) { idleEmotion = emotion; }
    virtual void PlayActorAnimation(const std::string& name, int, int) { lastAnimation = name; }
    virtual void PlayActorAnimationConsiderLastAnim(const std::string& name) { lastAnimation = name; }
    virtual void StopActorAnimation(const std::string&) {}
    // Nothing plays before the actor is there.
    virtual bool IsPlaying(const std::string&) const { return false; }
    virtual int PlayEffect(int, bool useUIModel) {
        ++effectsAsked;
        lastEffectUsedUIModel = useUIModel;
        return 0;
    }
    virtual void ExchangeParent(UIActorModel* other) { (void)other; }
    // Calls kept for the full preview; nothing to act on yet.
    virtual void ChangeAvatar(int, const std::string&) {}
    virtual void SetAvatarBackupModel(int, const std::string&) {}
    virtual void ChangeAvatarColor(int, int, const std::string&) {}
    virtual void ChangeTextureTile(int, const std::string&) {}
    virtual void ChangeDyeColor(int, const std::string&) {}
    virtual void ChangeEmotion(const std::string&, int, int) {}
    virtual void PlayActorAnimationUntilLastAnimEnd(const std::string& name, int, int) { lastAnimation = name; }
    virtual void CleanLastAnimationWhenDialog() {}
    virtual void PlayRootAnimaton(const std::string&) {}
    virtual void StopRootAnimation() {}
    virtual int PlayWeaponEffect(int) { return 0; }
    virtual int PlayLeftWeaponEffect(int) { return 0; }
    virtual void PlayMultiEffect(int) {}
    virtual void StopMultiEffect() {}
    // The camera-rendered preview's operations: nothing in this base.
    virtual void SetActorPointParam(const engine::Vector3&, const engine::Vector3&) {}
    virtual void SetRaycastTarget(bool) {}
    virtual void SetCameraParam(const engine::Vector3&, const engine::Vector3&, int) {}
    virtual void SetCameraParam(const engine::Vector3&, const engine::Vector3&, int, float, float) {}
    virtual void SetAutoRotationSpeed(float) {}
    virtual void PlayCameraAnim(const std::string&) {}
    virtual void SetPostProcess(bool, bool, bool) {}
};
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
