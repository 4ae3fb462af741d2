/*
 * Times a held press: pointer down records the start, Update fires the event once the hold is long
 * enough, and pointer up or exit ends the press through Release.
 */
#include "ui/OVUILongPressHandler.h"

#include "core/OVInternalConfig.h"
#include "engine/core/Time.h"

void OVUILongPressHandler::OnPointerDown(engine::PointerEventData&) {
    m_PressStartTime = engine::Time::time();
    m_IsTriggered = false;
    m_IsPointerDown = true;
}

void OVUILongPressHandler::OnPointerUp(engine::PointerEventData&) { Release(); }

void OVUILongPressHandler::OnPointerExit(engine::PointerEventData&) { Release(); }

void OVUILongPressHandler::Release() {
    m_IsPointerDown = false;
    // A press that did not fire stores 0, which IsTriggered treats as no window, so an ordinary
    // click goes through.
    m_PressEndTime = m_IsTriggered ? engine::Time::time() : 0.0f;
}

void OVUILongPressHandler::Update() {
    // After firing, m_IsTriggered blocks a repeat until the next pointer down.
    if (!m_IsPointerDown || m_IsTriggered) return;
    if (engine::Time::time() - m_PressStartTime > OVInternalConfig::Instance().LongPressCD) {
        m_IsTriggered = true;
        if (OVUIObject* node = uiobject.Get()) node->Execute(static_cast<int>(OVUIEventTriggerType::LongPress));
    }
}

bool OVUILongPressHandler::IsTriggered() const {
    return m_PressEndTime > 0 && engine::Time::time() < m_PressEndTime + OVUIObject::LongPressClickGuard;
}
