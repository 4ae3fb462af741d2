/*
 * Turns calls that carry screen positions into the event sequence of a pointer. A pointer call
 * fetches that pointer's stored record, refreshes it with a raycast, sends exit and enter events,
 * and then sends its own events through ExecuteEvents. PointerDown records the press target, drag
 * target and click eligibility, which PointerMove and PointerUp read and the release clears.
 * Enabled systems share one list, and input acts only on the first active one in it. Submit,
 * cancel, moves and the per-frame update go to the selected object instead.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/GraphicRaycaster.h"

namespace engine {

namespace {

// A function-local static is built on first use, so the list exists however early a system is
// enabled. Its order is the order of enabling, which decides what current() returns.
std::vector<Ref<EventSystem>>& Enabled() {
    static std::vector<Ref<EventSystem>> s_list;
    return s_list;
}

// Sweeps out empty references along with e.
void Forget(EventSystem* e) {
    auto& list = Enabled();
    list.erase(std::remove_if(list.begin(), list.end(), [e](auto& x) { return !x || x.Get() == e; }), list.end());
}

constexpr float kDoubleClickTime = 0.3f;

bool IsAncestorOrSelf(Transform* maybeAncestor, Transform* t) {
    for (; t; t = t->parent())
        if (t == maybeAncestor) return true;
    return false;
}

// Climbs from a and returns the first object that also contains b, which makes it the nearest
// shared one. It can be a itself; objects under different roots give null.
GameObject* CommonRoot(GameObject* a, GameObject* b) {
    if (!a || !b) return nullptr;
    for (Transform* t = a->GetTransform(); t; t = t->parent())
        if (IsAncestorOrSelf(t, b->GetTransform())) return t->GetGameObject();
    return nullptr;
}

}  // namespace

EventSystem* EventSystem::current() {
    for (auto& e : Enabled())
        if (e && e->IsActiveAndEnabled()) return e.Get();
    return nullptr;
}

void EventSystem::OnEnable() {
    // Removing first keeps one entry per system and puts a re-enabled one at the end of the list.
    Forget(this);
    Enabled().emplace_back(this);
    // An existing selection survives disabling and enabling, because the first selection applies
    // only when nothing is selected.
    if (!m_Selected && firstSelectedGameObject) SetSelectedGameObject(firstSelectedGameObject.Get());
}

void EventSystem::OnDisable() { Forget(this); }
void EventSystem::OnDestroy() { Forget(this); }

bool EventSystem::Live() const { return IsActiveAndEnabled() && current() == this; }

void EventSystem::SetSelectedGameObject(GameObject* go) {
    if (m_Selecting) {
        Engine::LogError("Attempting to select " + (go ? go->GetName() : std::string("null")) +
                         " while already selecting an object.");
        return;
    }
    if (go == m_Selected.Get()) return;
    m_Selecting = true;
    BaseEventData data;
    // Deselect goes out while m_Selected still holds the old object; Select handlers already see
    // the new one.
    if (GameObject* old = m_Selected.Get()) ExecuteEvents::Execute(old, data, EventTriggerType::Deselect);
    m_Selected = Ref<GameObject>(go);
    if (go) ExecuteEvents::Execute(go, data, EventTriggerType::Select);
    m_Selecting = false;
}

void EventSystem::RaycastAll(const PointerEventData& data, std::vector<RaycastResult>& results) const {
    results.clear();
    for (GraphicRaycaster* r : GraphicRaycaster::allRaycasters()) r->Raycast(data, results);
    // Between two hits of one raycaster depth outranks distance; between raycasters the nearer hit
    // goes first and depth only breaks ties. With equal sorting orders, depth 5 at distance 10
    // precedes depth 3 at distance 2 within one raycaster, but follows it when they come from two.
    // Full ties keep the order in which they were added.
    std::stable_sort(results.begin(), results.end(), [](const RaycastResult& a, const RaycastResult& b) {
        if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
        if (a.module.Get() == b.module.Get() && a.depth != b.depth) return a.depth > b.depth;
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.depth > b.depth;
    });
    for (std::size_t i = 0; i < results.size(); ++i) results[i].index = static_cast<int>(i);
}

// Reads the target left by the last pointer call and casts no ray, so objects that moved since
// then are not noticed.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    for (auto& [id, data] : m_Pointers)
        if ((pointerId == -1 || id == pointerId) && data.pointerEnter) return true;
    return false;
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
    auto it = m_Pointers.find(pointerId);
    return it == m_Pointers.end() ? nullptr : &it->second;
}

// References into a std::map stay valid when other entries are added, so the returned record
// survives a handler that brings in another pointer.
PointerEventData& EventSystem::Pointer(int pointerId) {
    auto it = m_Pointers.find(pointerId);
    if (it == m_Pointers.end()) {
        it = m_Pointers.emplace(pointerId, PointerEventData{}).first;
        it->second.pointerId = pointerId;
    }
    return it->second;
}

void EventSystem::Refresh(PointerEventData& data, const Vector2& position) {
    // Has to come before the position is overwritten: going from (10, 10) to (13, 14) gives (3,
    // 4).
    data.delta = position - data.position;
    data.position = position;
    data.scrollDelta = {};
    data.Reset();
    std::vector<RaycastResult> hits;
    RaycastAll(data, hits);
    // With no hit an empty result replaces the old one, so the previous target does not linger.
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
}

// Sends exits from the old target upwards, then enters from the new one upwards, both stopping at
// the nearest shared ancestor. Moving from A to its sibling B under a panel sends an exit to A and
// an enter to B, and the panel gets neither.
void EventSystem::HandleEnterExit(PointerEventData& data, GameObject* newEnter) {
    if (!newEnter || !data.pointerEnter) {
        // Iterates over a copy, since an exit handler may call back into pointer input and change
        // data.hovered.
        auto hovered = data.hovered;
        for (auto& h : hovered)
            if (h) ExecuteEvents::Execute(h.Get(), data, EventTriggerType::PointerExit);
        data.hovered.clear();
        if (!newEnter) {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (data.pointerEnter.Get() == newEnter) return;
    GameObject* common = CommonRoot(data.pointerEnter.Get(), newEnter);
    if (GameObject* old = data.pointerEnter.Get()) {
        for (Transform* t = old->GetTransform(); t; t = t->parent()) {
            if (common && t == common->GetTransform()) break;
            GameObject* go = t->GetGameObject();
            ExecuteEvents::Execute(go, data, EventTriggerType::PointerExit);
            data.hovered.erase(std::remove(data.hovered.begin(), data.hovered.end(), Ref<GameObject>(go)),
                               data.hovered.end());
        }
    }
    // Set between the two loops, so exit handlers still see the old target and enter handlers the
    // new one.
    data.pointerEnter = Ref<GameObject>(newEnter);
    for (Transform* t = newEnter->GetTransform(); t; t = t->parent()) {
        if (common && t == common->GetTransform()) break;
        GameObject* go = t->GetGameObject();
        ExecuteEvents::Execute(go, data, EventTriggerType::PointerEnter);
        data.hovered.emplace_back(go);
    }
}

// Only clears. The search climbs from the pressed object, so pressing a child of the selected
// object keeps the selection, while pressing empty space drops it.
void EventSystem::DeselectIfSelectionChanged(GameObject* over, BaseEventData&) {
    GameObject* handler = ExecuteEvents::GetEventHandler(over, EventTriggerType::Select);
    if (handler != m_Selected.Get()) SetSelectedGameObject(nullptr);
}

bool EventSystem::PointerDown(const Vector2& position, int pointerId, PointerEventData::InputButton button) {
    if (!Live()) return false;
    // The release below runs handlers that may destroy this event system; self shows that before
    // any member is touched again.
    Ref<EventSystem> self(this);
    PointerEventData& data = Pointer(pointerId);
    if (data.pointerPress || data.pointerDrag) PointerUp(data.position, pointerId);
    if (!self) return true;
    data.button = button;
    Refresh(data, position);
    GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
    HandleEnterExit(data, over);
    data.eligibleForClick = true;
    // Refresh measured the jump from the pointer's last position, which is not movement of this
    // press.
    data.delta = {};
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    // Runs before the PointerDown event, so an object that selects itself in its handler is not
    // deselected again.
    DeselectIfSelectionChanged(over, data);
    GameObject* pressed = ExecuteEvents::ExecuteHierarchy(over, data, EventTriggerType::PointerDown);
    // Without a down handler the nearest click handler becomes the press target, which lets an
    // object that handles only clicks be clicked.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler(over, EventTriggerType::PointerClick);
    const float now = Time::unscaledTime();
    // The window runs from press to press in unscaled time. Presses on one object at 1.0 s and 1.2
    // s count 1 and 2; another at 1.6 s comes 0.4 s later and starts again at 1.
    if (pressed && pressed == data.lastPress.Get() && now - data.clickTime < kDoubleClickTime)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress = Ref<GameObject>(pressed);
    data.rawPointerPress = Ref<GameObject>(over);
    data.lastPress = Ref<GameObject>(pressed);
    // Chosen once at press time and kept for the whole gesture, wherever the pointer goes.
    data.pointerDrag = Ref<GameObject>(ExecuteEvents::GetEventHandler(over, EventTriggerType::Drag));
    if (data.pointerDrag)
        ExecuteEvents::Execute(data.pointerDrag.Get(), data, EventTriggerType::InitializePotentialDrag);
    return true;
}

void EventSystem::ProcessDrag(PointerEventData& data) {
    if (!data.pointerDrag || !data.IsPointerMoving()) return;
    if (!data.dragging) {
        const Vector2 moved = data.pressPosition - data.position;
        const float threshold = static_cast<float>(pixelDragThreshold);
        // Compares squares to avoid a root: with a threshold of 10, a move of (6, 8) gives 36 + 64
        // = 100 and just starts the drag.
        if (!data.useDragThreshold || moved.x * moved.x + moved.y * moved.y >= threshold * threshold) {
            ExecuteEvents::Execute(data.pointerDrag.Get(), data, EventTriggerType::BeginDrag);
            data.dragging = true;
        }
    }
    if (!data.dragging) return;
    // A drag that belongs to another object, such as a scrolling parent, cancels the press, so the
    // release sends no click. When both are the same object the press stays and can still end in a
    // click.
    if (data.pointerPress && data.pointerPress.Get() != data.pointerDrag.Get()) {
        ExecuteEvents::Execute(data.pointerPress.Get(), data, EventTriggerType::PointerUp);
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    ExecuteEvents::Execute(data.pointerDrag.Get(), data, EventTriggerType::Drag);
}

bool EventSystem::PointerMove(const Vector2& position, int pointerId) {
    if (!Live()) return false;
    PointerEventData& data = Pointer(pointerId);
    Refresh(data, position);
    HandleEnterExit(data, data.pointerCurrentRaycast.gameObject.Get());
    ProcessDrag(data);
    return true;
}

bool EventSystem::PointerUp(const Vector2& position, int pointerId) {
    if (!Live()) return false;
    PointerEventData& data = Pointer(pointerId);
    Refresh(data, position);
    GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
    HandleEnterExit(data, over);
    // Delivers the movement up to the release point before the up, drop and end events.
    ProcessDrag(data);
    if (GameObject* pressed = data.pointerPress.Get())
        ExecuteEvents::Execute(pressed, data, EventTriggerType::PointerUp);
    GameObject* clickHandler = ExecuteEvents::GetEventHandler(over, EventTriggerType::PointerClick);
    // Both ends are compared as click handlers, so pressing one child of a button and releasing
    // over another still clicks it, provided the button was the press target. A drop is sent only
    // when no click is.
    if (data.pointerPress && data.pointerPress.Get() == clickHandler && data.eligibleForClick)
        ExecuteEvents::Execute(data.pointerPress.Get(), data, EventTriggerType::PointerClick);
    else if (data.pointerDrag && data.dragging)
        ExecuteEvents::ExecuteHierarchy(over, data, EventTriggerType::Drop);
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    // Tested before dragging is reset, and placed last so that the drop target hears of the drop
    // before the dragged object hears of the end.
    if (data.pointerDrag && data.dragging)
        ExecuteEvents::Execute(data.pointerDrag.Get(), data, EventTriggerType::EndDrag);
    data.dragging = false;
    data.pointerDrag = nullptr;
    return true;
}

bool EventSystem::Click(const Vector2& position, int pointerId) {
    if (!PointerDown(position, pointerId)) return false;
    return PointerUp(position, pointerId);
}

bool EventSystem::Scroll(const Vector2& position, const Vector2& scrollDelta, int pointerId) {
    if (!Live()) return false;
    PointerEventData& data = Pointer(pointerId);
    Refresh(data, position);
    GameObject* over = data.pointerCurrentRaycast.gameObject.Get();
    HandleEnterExit(data, over);
    // Refresh zeroes scrollDelta, so it has to be set afterwards.
    data.scrollDelta = scrollDelta;
    ExecuteEvents::ExecuteHierarchy(over, data, EventTriggerType::Scroll);
    return true;
}

bool EventSystem::Submit() {
    if (!Live() || !m_Selected) return false;
    BaseEventData data;
    ExecuteEvents::Execute(m_Selected.Get(), data, EventTriggerType::Submit);
    return true;
}

bool EventSystem::Cancel() {
    if (!Live() || !m_Selected) return false;
    BaseEventData data;
    ExecuteEvents::Execute(m_Selected.Get(), data, EventTriggerType::Cancel);
    return true;
}

bool EventSystem::Move(const Vector2& direction) {
    if (!Live() || !sendNavigationEvents || !m_Selected) return false;
    return ExecuteEvents::Send(m_Selected.Get(), EventTriggerType::Move, {}, direction) || true;
}

void EventSystem::Update() {
    if (!Live() || !m_Selected) return;
    BaseEventData data;
    ExecuteEvents::Execute(m_Selected.Get(), data, EventTriggerType::UpdateSelected);
}

}  // namespace engine
