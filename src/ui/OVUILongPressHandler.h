#pragma once
// Detects a long press on a node: a press held strictly longer than OVInternalConfig's
// LongPressCD (game seconds) fires event 28 once. The release of a press that fired opens a
// short window (OVUIObject::LongPressClickGuard) in which the node's button click is ignored.
// Times are scaled game time.

#include "engine/ui/EventHandlers.h"
#include "ui/OVUIInteractionObject.h"

class OVUILongPressHandler final : public OVUIInteractionObject,
                                   public engine::IPointerDownHandler,
                                   public engine::IPointerUpHandler,
                                   public engine::IPointerExitHandler {
public:
    void OnPointerDown(engine::PointerEventData& eventData) override;
    void OnPointerUp(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;
    void Update() override;

    // A press that fired ended less than the guard time ago.
    bool IsTriggered() const;

    bool m_IsTriggered = false;
    bool m_IsPointerDown = false;
    float m_PressStartTime = 0;
    float m_PressEndTime = 0;

private:
    void Release();
};
