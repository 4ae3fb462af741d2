#pragma once
// The aiming stick of a skill button. A press (accepted once the rest position is set and at
// least ClickCD seconds of game time after the last release, click or reset) calls the authored
// down function with the main camera's forward ground direction and strength 0; a drag moves the
// stick within MovementRange and reports the ground direction relative to the main camera (the
// screen direction turned by the camera's flat forward) and the strength (deflection over the
// range, at most 1); crossing the cancel area's border calls the change-area function once per
// crossing; the release calls the up function, or the cancel function inside the cancel area,
// and shrinks the touch zone to the stick (a new press must start on the stick). A click calls
// down and up with strength 0. Script functions are global functions named by dotted text; an
// empty name is never called.
//
// A drag of zero length reports strength 0 and the camera's forward direction; a camera looking
// straight down gives a zero direction. Main thread only.

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/render/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Image.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/RectTransform.h"
#include "ui/widgets/UIJoystick.h"

class UISkillstick : public engine::Behaviour,
                     public engine::IPointerDownHandler,
                     public engine::IDragHandler,
                     public engine::IPointerUpHandler,
                     public engine::IPointerClickHandler {
public:
    static constexpr const char* TypeName = "UISkillstick";
    static constexpr float ClickCD = 0.3f;

    engine::Ref<engine::Camera> CurrentEventCamera;
    float MovementRange = 120;
    bool HideOnRelease = false;
    bool MoveBase = true;
    bool SnapsToFinger = true;
    ControlMovementDirection JoystickMoveAxis = ControlMovementDirection::Both;
    engine::ObjectPathRef<engine::Image> JoystickBase;
    engine::ObjectPathRef<engine::Image> Stick;
    engine::ObjectPathRef<engine::RectTransform> TouchZone;
    engine::ObjectPathRef<engine::Image> CancelImage;
    std::string LuaPointerDownFunc;
    std::string LuaPointerDragFunc;
    std::string LuaPointerUpFunc;
    std::string LuaPointerUpCancelFunc;
    std::string LuaPointerDragChangeArea;

    void Awake() override { Init(); }
    void OnDestroy() override { m_PosInited = false; }
    void Init();

    void SetSkillIndex(int index) { _skillIndex = index; }
    void SetInitialStickPos(float x, float y);
    void SetPosInitialed(bool inited) { m_PosInited = inited; }
    void Reset();
    void Hide(bool isHidden);
    bool IsInCancelArea(const engine::PointerEventData& eventData) const;

    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnPointerClick(engine::PointerEventData& eventData) override;

    // The ground direction (x, z) for a screen direction v (unit or zero) seen from a camera
    // looking along forward.
    static engine::Vector2 CameraRelativeDir(const engine::Vector2& v, const engine::Vector3& forward);

    int skillIndex() const { return _skillIndex; }
    bool posInited() const { return m_PosInited; }
    bool pointerDown() const { return _bPointerDown; }
    float dragMagnitude() const { return _dragMagnitude; }
    const engine::Vector2& dragValue() const { return _dragValue; }
    const engine::Vector2& initialStickPosition() const { return _initialStickPosition; }
    float lastUpTime() const { return m_LastUpTime; }

private:
    engine::Camera* EventCamera(const engine::PointerEventData& eventData);
    engine::Vector2 Direction(const engine::Vector2& v) const;
    void BackToRest();
    void ShrinkTouchZone();
    void Call(const std::string& fn, const engine::Vector2& dir, float strength) const;

    engine::Vector2 _initialTouchZoneRect;
    engine::Vector2 _initialStickPosition;
    engine::Vector2 _intermediateStickPosition;
    engine::Vector2 _initialBasePosition;
    engine::Ref<engine::RectTransform> _baseTransform;
    engine::Ref<engine::RectTransform> _stickTransform;
    engine::Ref<engine::RectTransform> _cancelTransform;
    bool _isInCancelAreaLastTime = false;
    std::int32_t _skillIndex = 0;
    float _dragMagnitude = 0;
    engine::Vector2 _dragValue;
    bool _bPointerDown = false;
    float m_LastUpTime = 0;
    bool m_PosInited = false;
};

// Registers "UISkillstick" for bundles with its designer fields.
void RegisterSkillstickType();
