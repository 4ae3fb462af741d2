#pragma once
// The handle through which the scripts (and dialogs) work with one node of the canvas UI: an
// engine component on the node's object, at most one per object, found or added on demand by
// GetOVUIObject, so that any UI node can be handed out without preparing it.
//
// It names the node (name, full path, parent, children by name or path), caches the node's
// widget components (one engine look-up per kind and node, behind the kind bits: a kind missing
// at its first look-up stays missing for the node's life), keeps the node's script data in an
// OVUIObjectData made on first use, and delivers the node's UI events to the scripts: the
// scripts register a function per event id (RegListener), and each event calls the global hook
// "UIManager.onUIObjectEvent" (full path, id) and then the function (node, extras...).
//
// Widget slots and cached children are weak handles: null once their object is gone. When the
// node's object is destroyed its input field leaves the UI manager's list, the bundle reference
// of its sprite is given back and its script data (registered functions, user values, child
// cache) is dropped.
//
// Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/core/Ref.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "resources/AssetTypes.h"
#include "ui/OVUIObjectData.h"
#include "ui/widgets/UICompTable.h"
#include "ui/widgets/UIList.h"
#include "ui/widgets/UILoopScrollRect.h"
#include "ui/widgets/UIRichText.h"
#include "ui/widgets/UIWidgetKinds.h"

class OVUILongPressHandler;

// The script-visible event ids: 0 to 16 the engine's UI event kinds, 20 to 28 the client's own.
enum class OVUIEventTriggerType : int {
    PointerEnter = 0,
    PointerExit = 1,
    PointerDown = 2,
    PointerUp = 3,
    PointerClick = 4,
    Drag = 5,
    Drop = 6,
    Scroll = 7,
    UpdateSelected = 8,
    Select = 9,
    Deselect = 10,
    Move = 11,
    InitializePotentialDrag = 12,
    BeginDrag = 13,
    EndDrag = 14,
    Submit = 15,
    Cancel = 16,
    EditEnd = 20,
    ToggleValueChanged = 21,
    ScrollbarValueChanged = 22,
    SliderValueChanged = 23,
    ButtonClick = 24,
    ScrollRectValueChanged = 25,
    RichTextClick = 26,
    LoopSetData = 27,
    LongPress = 28,
};

// What an event carries besides the node. Empty for events without extras.
struct OVUIEventArgs {
    const engine::PointerEventData* pointer = nullptr;  // 4, 5 and 26
    std::string link;                                   // 26
    engine::GameObject* item = nullptr;                 // 27
    int index = 0;                                      // 27
    bool given = false;
};

class OVUIObject final : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "OVUIObject";
    static void RegisterType();

    static constexpr std::int32_t BITMASK_TEXT = 0x1;
    static constexpr std::int32_t BITMASK_IMAGE = 0x2;
    static constexpr std::int32_t BITMASK_SCROLLBAR = 0x4;
    static constexpr std::int32_t BITMASK_LIST = 0x8;
    static constexpr std::int32_t BITMASK_SLIDER = 0x10;
    static constexpr std::int32_t BITMASK_INPUTFIELD = 0x20;
    static constexpr std::int32_t BITMASK_TOGGLE = 0x40;
    static constexpr std::int32_t BITMASK_ANIME = 0x80;
    static constexpr std::int32_t BITMASK_BUTTON = 0x100;
    static constexpr std::int32_t BITMASK_ACTORMODEL = 0x200;
    static constexpr std::int32_t BITMASK_SKILLSTICK = 0x400;
    static constexpr std::int32_t BITMASK_SCROLLRECT = 0x800;
    static constexpr std::int32_t BITMASK_ANIMATOR = 0x1000;
    static constexpr std::int32_t BITMASK_CANVASGROUP = 0x2000;
    static constexpr std::int32_t BITMASK_SCREENSHOT = 0x4000;
    static constexpr std::int32_t BITMASK_COMPTABLE = 0x8000;
    static constexpr std::int32_t BITMASK_UIFRAME = 0x10000;
    static constexpr std::int32_t BITMASK_RICHTEXT = 0x20000;
    static constexpr std::int32_t BITMASK_LOOPSCROLLRECT = 0x40000;
    static constexpr std::int32_t BITMASK_POPTEXT = 0x80000;
    static constexpr std::int32_t BITMASK_PHOTO = 0x100000;
    static constexpr std::int32_t BITMASK_RAWIMAGE = 0x200000;
    static constexpr std::int32_t BITMASK_LIVE2D = 0x400000;
    static constexpr std::int32_t BITMASK_DYNAMICTEXT = 0x800000;
    static constexpr std::int32_t BITMASK_PAGESCROLLRECT = 0x1000000;
    static constexpr std::int32_t BITMASK_SCROLLTEXT = 0x2000000;

    // Seconds after a click during which a further button click is ignored.
    static constexpr float ButtonRepeatTime = 0.3f;
    // Seconds after the release of a long press during which a button click is ignored.
    static constexpr float LongPressClickGuard = 0.1f;
    static constexpr const char* EventHook = "UIManager.onUIObjectEvent";

    OVUIObject() = default;
    ~OVUIObject() override;

    // The node of the transform's object, added (and initialised) when missing; null for null.
    static OVUIObject* GetOVUIObject(engine::Transform* transform);

    // Notes the rect transform (added when missing) and, on the Windows player and in the
    // editor, registers the node's input field with the UI manager. Once per node.
    void InitControl();
    engine::RectTransform* rectTrans();

    // ---- identity and look-ups
    std::string GetName() const;
    std::string GetFullPath() const;
    OVUIObject* GetParent() const;
    OVUIObject* FindChild(std::string_view name) { return FindChildEX(name); }
    // Cached per name (misses too): the component table's entry when the node has a table,
    // else the first node of that name depth-first below this one.
    OVUIObject* FindChildEX(std::string_view name);
    // Each "/"-separated part a direct child of the previous one; not cached.
    OVUIObject* FindChildPath(std::string_view path) const;
    void SetEventRepeatAvoid(bool value) { EventRepeatAvoid = value; }

    // ---- script data (the user value itself crosses in the binding)
    OVUIObjectData& Data();
    void SetUserDataNumber(double value) { Data().dUserDataNumber = value; }
    double GetUserDataNumber() { return Data().dUserDataNumber; }
    void SetUserDataUInt64(std::uint64_t value) { Data().ulUserData = value; }
    std::uint64_t GetUserDataUInt64() { return Data().ulUserData; }

    // ---- events
    // Registers (or replaces) the function of an event id. The first registration of an id
    // attaches the event's source: the handler component for 0 to 16, a listener on the node's
    // widget for 20 to 27 (the scroll view and the loop scroll view both for 25), the
    // long-press detector for 28; a missing widget or an unknown id attaches nothing.
    void RegListener(int id, OVUIObjectData::ScriptRef function);
    // Calls the hook and then the registered function of the id; nothing without a
    // registration. The hook's script error and "Lua stack overflow" throw; the function's
    // script error is logged. A function that destroys the node ends the event.
    void Execute(int id, const OVUIEventArgs& args = {});

    // The widget callbacks.
    void OnEditEnd(const std::string& text);
    void OnToggleValueChanged(bool value);
    void OnScrollbarValueChanged(float value);
    void OnSliderValueChanged(float value);
    void OnButtonClick();
    void OnScrollRectValueChanged(const engine::Vector2& value);
    void OnRickTextClick(const std::string& link, engine::PointerEventData& eventData);
    void OnLoopSetData(engine::GameObject* item, int index);

    // ---- texts (every operation on a missing widget does nothing or answers its neutral value)
    // Needs a text or an input field. The two characters backslash, "n" become a line break;
    // then as SetPureTextNoCache, and _CacheText is cleared so the scripts' cached setter
    // applies its next text.
    void SetText(std::string_view text);
    // Sets, in this order, the input field, the text (then its line balancing, then the node's
    // content fit), the pop text, the typewriter text and the marquee text.
    void SetPureTextNoCache(const std::string& text);
    // The text only: cut to what fits the node's rectangle, with U+2026 appended when cut.
    void SetTextWithEllipsis(const std::string& text);
    // The text only: width initWidth, widened to ceil(lines * initWidth / maxLine) when the
    // text needs more than maxLine (above 0) lines there.
    void SetTextLimitLine(int maxLine, float initWidth, std::string_view text);
    // The input field's text, else the text's, else the pop text's, else "".
    std::string GetText();
    float GetTextWidth();
    float GetTextHeight();
    // One of the nine anchors, 0 (upper left) to 8 (lower right); others are ignored.
    void SetTextAlign(int anchor);
    bool IsTextEmpty();
    int GetCharacterLimit();
    // Counts the text from `from` to `to` over `seconds`, showing each value through the
    // composite format (its "{0}" a 32-bit float). The text only, a format not empty; the tween
    // is not kept. A format that does not parse is logged once and ends the count.
    void ValueTo(float from, float to, float seconds, const std::string& format);

    // ---- place, size, order and visibility (positions are anchored positions)
    // The UI's design size, the bounds of SetCanvasPos.
    static constexpr float DesignWidth = 1920;
    static constexpr float DesignHeight = 1080;
    // A node hidden through its canvas group is on this layer; a shown one on the UI layer.
    static constexpr int HiddenLayer = 18;
    static constexpr int UILayer = 5;

    float GetPosX();
    float GetPosY();
    void SetPos(float x, float y);
    engine::Vector3 GetScale() const;
    void SetRectTransformScale(float x, float y);
    void SetRotationZ(float degrees);
    // 0 to 360.
    float GetRotationZ() const;
    float GetWidth();
    float GetHeight();
    void SetWidth(float value);
    void SetHeight(float value);
    float GetRectWidth();
    float GetRectHeight();
    // Through the camera of the UI manager's scene canvas.
    engine::Vector2 GetScreenPos();
    // That screen point in the UI manager's canvas rectangle, plus the centre of the node's own
    // rectangle.
    engine::Vector2 GetUICameraPos();
    // Through the UI camera, converted by the UI manager.
    engine::Vector2 GetCanvasPos();
    // x clamped to [left - W/2, W/2 - right] and y to [bottom - H/2, H/2 - top], the engine's
    // way: below the lower bound gives it, else above the upper bound gives that.
    void SetCanvasPos(int x, int y, int left, int right, int top, int bottom);
    // On screens not wider than the design's aspect, x scales to keep its place on the height.
    void ResetPosForPad();
    // Tweens the local position to (x, y, 0).
    void MoveTo(float x, float y, float seconds);
    // Keeps the world position; nothing for null.
    void SetParent(OVUIObject* parent);
    void BringToFront();
    void BringToBack();
    void SetAllChildActive(bool active);
    void SetRebuildLayoutImmediate();
    // Changes the own active flag only when it differs.
    void SetActive(bool active);
    bool IsActive() const;
    bool IsActiveInHierarchy() const;
    // With a canvas group: alpha, hit-testing and the node's own layer; else SetActive.
    void SetVisible(bool show);
    bool IsVisible();
    bool IsCanvasGroup() { return canvasgroup() != nullptr; }
    void SetCanvasAlpha(float alpha);
    float GetCanvasAlpha();
    void SetInteractable(bool on);
    void SetEnabled(bool on);
    // The first present of button, toggle, scroll view, loop scroll view; true without one.
    bool GetEnabled();

    // ---- world anchoring (the UI manager keeps anchored nodes over their targets)
    enum class ETraceType : std::int32_t { FollowName = 1, ActorNamePos = 2, ActorHitPos = 3, ActorHitPoint = 4 };
    // Follows that fixed world point.
    void SetTraceWorldPos(const engine::Vector3& worldPos);
    // FollowName follows the actor's name position; the other types fix one point of the actor
    // taken now (name position, hit position, or the hit point nearest the attacker). An id no
    // full or light actor has leaves the node unanchored for those types.
    void SetTraceActor(std::uint32_t actorID, std::int32_t traceType, std::uint32_t attackerID);
    // Ends a world-point or drop anchoring first; an actor followed stays followed.
    void SetTraceDropItem(std::int32_t dropID);
    void SetTraceOffset(float x, float y) { TraceOffset = {x, y}; }
    void SetTraceOff();

    // ---- toggles, sliders, scroll views and pages
    bool GetToggleOn();
    bool GetToggleGroupAnyOn();
    // Its listeners (event 21) run when the state changes.
    void SetToggleOn(bool on);
    void SetToggleOnWithoutNotify(bool on);
    // Runs the toggle's listeners with its current state.
    void NotifyValueChanged();
    void SetToggleInteractable(bool on);
    // Through the slider's own setter, so its listeners (event 23) run on a change.
    void SetSliderValue(float value);
    float GetSliderValue();
    void SetSliderMin(float value);
    void SetSliderMax(float value);
    float GetSliderMin();
    float GetSliderMax();
    bool IsSliderWholeNumber();
    // The nearest loop scroll view among the node and all its parents takes the unlock flag;
    // without one the nearest scroll view is enabled or disabled; false with neither.
    bool UnlockScrollrect(bool unlock);
    // A loop scroll view or a scroll view on the node or an active parent.
    bool HasScroll() const;
    // Scrolls the node's scroll view so that the child (FindChildEX) comes to the view's centre
    // along the axis (1 vertical, else horizontal).
    void ScrollrectToCenter(std::string_view childName, int axis);
    void InitPage();
    void ScrollPre();
    void ScrollNext();
    // The axis-aligned bounds (centre, size) of the source's world corners in the target's local
    // space; empty for a null source.
    struct Bounds {
        engine::Vector3 center;
        engine::Vector3 size;
    };
    static Bounds TransformBoundsTo(const engine::RectTransform* source, const engine::Transform* target);

    // ---- images, sprites and colours
    // A plain name shows the sprite of "sprite/{name}.bundle"; "atlas:sprite" the sprite of that
    // name in "ui/{atlas}.bundle". The same name twice in a row is ignored. The node holds one
    // bundle reference, on the bundle of the sprite shown; it moves when a new sprite arrives.
    void SetSprite(std::string_view name);
    void SetAtlasSprite(const std::string& atlas, const std::string& sprite);
    // Empties the image, gives the reference back and detaches pending loads (which go on
    // filling the cache).
    void ClearImage();
    void SetImageGray(bool gray);
    void SetImageEnable(bool on);
    // "RRGGBBAA" (optionally "0x" first) to image, raw image, text and pop text.
    void SetColor(std::string_view color);
    void SetNativeColor(float r, float g, float b, float a);
    void SetNativeSize(bool on);
    void SetImagePhoto(const std::string& file);
    void SetImagePhotoActive(bool on);
    void StopLoadingImagePhoto();
    std::string GetSpriteName();
    void SetAlpha(float alpha);
    // The text's alpha, else the image's, else 1.
    float GetAlpha();
    void SetDirty();
    void SetOutlineColor(std::string_view color);
    void SetUIFrame(std::string_view name);
    void SetUIFrameTime(std::vector<float> times);
    void UnloadSprites();

    // ---- clip animation, animator, particles, video and UI effects
    // "" plays the default clip; a named clip that started is set to time 0 and the priority's
    // layer and sampled at once. A clip the animation does not have changes nothing.
    void PlayAnimation(std::string_view name, int priority);
    void PlayAnimationExplicitly(std::string_view name, int priority, float speed, float normalizedTime);
    // "" stops every clip; with reset the clip is sampled at time 0 before it stops.
    void StopAnimation(std::string_view name, bool reset);
    // False unless the animation component is active and enabled; "" asks for any clip.
    bool IsPlayingAnimation(std::string_view name);
    // The clip's length in the first legacy animation of the node or its active children.
    float GetAnimationLength(std::string_view name);
    void PlayAnimator(std::string_view state, int layer = 0, float normalizedTime = 0);
    void StopAnimator();
    // Playing while layer 0's normalized time is below 1 or still the one noted by PlayAnimator,
    // and the animator's speed is not 0.
    bool IsPlayingAnimator();
    // Replays the particle systems gathered at the first call. The engine has no particle system
    // component yet: the list stays empty until it arrives.
    void ReplayParticle();
    // Needs a raw image, a url and a UIPlayVideo; the function (a registry reference) runs once
    // at the film's end.
    void PlayVideo(const std::string& url, OVUIObjectData::ScriptRef function);
    void StopVideo();
    // The script's video end function, called protected; errors are logged unchanged.
    void VideoPlayCallback();
    void SetDynamicEffect(const std::string& path);
    float animatorNormalizeTime() const { return m_animatorNormalizeTime; }

    // ---- lists (every item is handed out as its node, so a recycled item keeps handle, events
    // and user data)
    void SetListReposition(bool immediately);
    OVUIObject* AddListItem();
    OVUIObject* AddListItemFront();
    OVUIObject* AddMultiItem(const std::string& templateName);
    OVUIObject* AddMultiItemFront(const std::string& templateName);
    OVUIObject* TryAddListItem();
    OVUIObject* TryAddMultiItem(const std::string& templateName);
    void EndTryAddListItem();
    void RemoveListItem(OVUIObject* item);
    void RemoveListItemByIndex(int index);
    void RemoveAllListItem();
    void IdleListItemByIndex(int index);
    void IdleAllListItem();
    int GetListItemCount();
    OVUIObject* GetListItemByIndex(int index);
    void PlayFlyIn();
    void StopFlyIn();
    void MoveThenRemoveAll(float screenX, float screenY, float seconds);
    void ScrollUIListToBottom(float seconds);
    void ScrollListToNextItem(int direction);
    bool isAutoScrolling();
    float GetListCellWidth();
    float GetListCellHeight();
    bool IsListLoopMode();
    int GetListLoopModeCount();
    // Sets the count; with force the live items are re-evaluated first; then every live item is
    // asked for its data again (event 27).
    void SetListLoopModeCount(int count, bool forceUpdateItems = false);
    // Adds to the count without refreshing.
    void AddListLoopMode(int count);
    void RemoveListLoopMode();
    // Only on the node carrying the loop scroll view: its window reaches the count.
    bool IsListLoopAtEnd();
    int GetListLoopStartIndex();
    int GetListLoopEndIndex();
    // Brings the item to the start of the visible area (as far as the content allows); the
    // index in the list (in loop mode, in the refilled window).
    int SetListItemInMaskCenter(int index);
    void SetListItemInMaskCenterHorizontal(int index);

    // ---- widget slots (the kind bits say which were looked up)
    engine::Text* text() { return Slot(m_text, BITMASK_TEXT); }
    // The image, else a UICircleImage.
    engine::Graphic* image();
    engine::Scrollbar* scrollbar() { return Slot(m_scrollbar, BITMASK_SCROLLBAR); }
    UIList* list() { return Slot(m_list, BITMASK_LIST); }
    engine::Slider* slider() { return Slot(m_slider, BITMASK_SLIDER); }
    engine::InputField* inputfield() { return Slot(m_inputfield, BITMASK_INPUTFIELD); }
    engine::Toggle* toggle() { return Slot(m_toggle, BITMASK_TOGGLE); }
    engine::Animation* anim() { return Slot(m_animation, BITMASK_ANIME); }
    engine::Button* button() { return Slot(m_button, BITMASK_BUTTON); }
    UIActorModel* actormodel() { return Slot(m_actormodel, BITMASK_ACTORMODEL); }
    UISkillstick* skillstick() { return Slot(m_skillstick, BITMASK_SKILLSTICK); }
    engine::ScrollRect* scrollrect() { return Slot(m_scrollrect, BITMASK_SCROLLRECT); }
    engine::Animator* animator() { return Slot(m_animator, BITMASK_ANIMATOR); }
    engine::CanvasGroup* canvasgroup() { return Slot(m_canvasgroup, BITMASK_CANVASGROUP); }
    UIScreenShot* screenshot() { return Slot(m_screenShot, BITMASK_SCREENSHOT); }
    UICompTable* comptable() { return Slot(m_compTable, BITMASK_COMPTABLE); }
    UIFrameAnimation* frameAnimation() { return Slot(m_frameAniamtion, BITMASK_UIFRAME); }
    UIRichText* richtext() { return Slot(m_richtext, BITMASK_RICHTEXT); }
    UILoopScrollRect* loopscrollrect() { return Slot(m_loopscrollrect, BITMASK_LOOPSCROLLRECT); }
    UIPopText* poptext() { return Slot(m_poptext, BITMASK_POPTEXT); }
    UIImagePhoto* photo() { return Slot(m_photo, BITMASK_PHOTO); }
    engine::RawImage* rawImage() { return Slot(m_rawImage, BITMASK_RAWIMAGE); }
    UILive2D* live2d() { return Slot(m_live2d, BITMASK_LIVE2D); }
    UIDynamicText* dynamicText() { return Slot(m_dynamicText, BITMASK_DYNAMICTEXT); }
    UIPageScrollView* pagescrollview() { return Slot(m_pagescrollview, BITMASK_PAGESCROLLRECT); }
    UIScrollText* scrollText() { return Slot(m_scrollText, BITMASK_SCROLLTEXT); }
    std::int32_t bitInitMask() const { return m_bitInitMask; }

    OVUILongPressHandler* longPressHandler() const { return m_LongPressHandler.Get(); }

    void Awake() override { InitControl(); }
    void Start() override { InitControl(); }
    void OnDestroy() override;

    // ---- fields the scripts see
    bool EventRepeatAvoid = true;
    float m_fButtonClickTime = 0;
    bool IsTracing = false;
    std::uint32_t TracingActorID = 0;
    engine::Vector2 TraceOffset{0, 0};
    std::optional<std::string> _CacheText;
    bool m_UseNativeSize = false;
    std::string m_strAssetBundleRef;
    std::string m_strAssetBundleLoading;
    std::uint32_t m_LoadSpriteTaskId = 0;
    std::uint32_t m_LoadAtlasSpriteTaskId = 0;
    std::int32_t lastSetHashCode = 0;
    std::string m_atlasSpriteName;
    engine::Vector2 m_designResolution{1920, 1080};

private:
    template <class T>
    T* Slot(engine::Ref<T>& slot, std::int32_t bit) {
        if ((m_bitInitMask & bit) == 0) {
            slot = engine::Ref<T>(GetComponent<T>());
            m_bitInitMask |= bit;
        }
        return slot.Get();
    }
    // The destroy steps; once, from OnDestroy or (for a node that never woke) the destructor.
    void Release(bool fromDestroy);
    void AttachSource(int id);

    engine::Ref<engine::RectTransform> m_rectFrans;
    engine::Ref<UIContentFitText> m_contentFitText;
    // The name behind lastSetHashCode: names that share a hash are still told apart.
    std::string m_lastSetName;
    bool m_hasLastSet = false;
    LoadMultiAction m_onSpriteLoaded;
    LoadMultiAction m_onAtlasLoaded;
    engine::Image* SpriteImage();
    // True when the name repeats the last one given (else it becomes the last one).
    bool RepeatsLastSet(std::string_view name);
    void DetachSpriteLoads();
    void ShowLoadedSprite(std::shared_ptr<engine::Sprite> sprite);
    void ApplyNativeSize();
    bool m_fitTextInited = false;
    engine::Ref<OVUILongPressHandler> m_LongPressHandler;
    std::int32_t m_bitInitMask = 0;
    bool m_Released = false;
    engine::Ref<engine::Text> m_text;
    engine::Ref<UIDynamicText> m_dynamicText;
    engine::Ref<UIScrollText> m_scrollText;
    engine::Ref<engine::Graphic> m_image;
    engine::Ref<engine::RawImage> m_rawImage;
    engine::Ref<engine::Scrollbar> m_scrollbar;
    engine::Ref<UIList> m_list;
    engine::Ref<engine::Slider> m_slider;
    engine::Ref<engine::InputField> m_inputfield;
    engine::Ref<engine::Toggle> m_toggle;
    engine::Ref<engine::Animation> m_animation;
    engine::Ref<engine::Button> m_button;
    engine::Ref<UIActorModel> m_actormodel;
    engine::Ref<UISkillstick> m_skillstick;
    engine::Ref<engine::ScrollRect> m_scrollrect;
    engine::Ref<UILoopScrollRect> m_loopscrollrect;
    engine::Ref<engine::Animator> m_animator;
    engine::Ref<engine::CanvasGroup> m_canvasgroup;
    engine::Ref<UIScreenShot> m_screenShot;
    engine::Ref<UICompTable> m_compTable;
    engine::Ref<UIFrameAnimation> m_frameAniamtion;
    engine::Ref<UIRichText> m_richtext;
    engine::Ref<UIPopText> m_poptext;
    engine::Ref<UIImagePhoto> m_photo;
    engine::Ref<UILive2D> m_live2d;
    engine::Ref<UIPageScrollView> m_pagescrollview;
    std::unique_ptr<OVUIObjectData> m_selfLuaData;
    float m_animatorNormalizeTime = 0;
    // The particle systems of the node and its active children, gathered at the first replay.
    std::vector<engine::Ref<engine::ParticleSystem>> m_particles;
    bool m_particlesGathered = false;
};
