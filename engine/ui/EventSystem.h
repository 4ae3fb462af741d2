#pragma once
// The UI's event hub: the current selection, raycasts over every enabled GraphicRaycaster, and a
// pointer input module driven by calls instead of a device, so that tests and the player can
// press, move, release and scroll at screen points and get the events a real pointer would send
// (enter and exit, down, up, click, potential drag, begin drag, drag, drop, end drag, scroll),
// and send submit, cancel and moves to the selection. While the event system is disabled (or
// another one is current) pointer calls do nothing and answer false. Each frame it sends
// UpdateSelected to the selected object.
//
// Hits are ordered by their canvas's sorting order (highest first), then drawing depth (topmost
// first), then distance from the camera (nearest first).

#include <map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/PointerEventData.h"

namespace engine {

class EventSystem : public Behaviour {
public:
    EventSystem() = default;

    // The first enabled event system, or null.
    static EventSystem* current();

    bool sendNavigationEvents = true;
    int pixelDragThreshold = 10;
    Ref<GameObject> firstSelectedGameObject;

    GameObject* currentSelectedGameObject() const { return m_Selected.Get(); }
    // Deselect goes to the old selection and Select to the new one; a call made from inside a
    // selection change is refused (logged).
    void SetSelectedGameObject(GameObject* go);
    bool alreadySelecting() const { return m_Selecting; }

    void RaycastAll(const PointerEventData& eventData, std::vector<RaycastResult>& results) const;
    // Whether the pointer (any pointer for -1) is over a UI object.
    bool IsPointerOverGameObject(int pointerId = -1) const;

    // Pointer input. Each answers false (doing nothing) while the event system is not current
    // and enabled; a press of a pointer already pressed releases it first.
    bool PointerDown(const Vector2& position, int pointerId = 0,
                     PointerEventData::InputButton button = PointerEventData::InputButton::Left);
    bool PointerMove(const Vector2& position, int pointerId = 0);
    bool PointerUp(const Vector2& position, int pointerId = 0);
    // Down and up at one point.
    bool Click(const Vector2& position, int pointerId = 0);
    bool Scroll(const Vector2& position, const Vector2& scrollDelta, int pointerId = 0);
    // Navigation to the selected object (Move only while navigation events are on).
    bool Submit();
    bool Cancel();
    bool Move(const Vector2& direction);

    // The state of a pointer, or null before its first event.
    const PointerEventData* GetPointerData(int pointerId) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

private:
    bool Live() const;
    PointerEventData& Pointer(int pointerId);
    void Refresh(PointerEventData& data, const Vector2& position);
    void HandleEnterExit(PointerEventData& data, GameObject* newEnter);
    void DeselectIfSelectionChanged(GameObject* over, BaseEventData& data);
    void ProcessDrag(PointerEventData& data);

    Ref<GameObject> m_Selected;
    bool m_Selecting = false;
    std::map<int, PointerEventData> m_Pointers;
};

}  // namespace engine
