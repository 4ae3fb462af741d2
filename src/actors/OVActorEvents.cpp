/*
 * Runs and edits one actor's event queue. Update walks the list by index rather than by iterator,
 * because an event's DoEvent may push onto the same vector or have RemoveIf rebuild it through the
 * clearing methods. Update and RemoveIf share m_Cursor, which keeps the walk on the right entry
 * when others are removed.
 */
#include "actors/OVActorEvents.h"

#include <algorithm>

#include "actors/OVActorStateTypes.h"
#include "actors/OVEventMove.h"

void OVActorEvents::Push(OVEventBase* e) {
    if (e) m_Events.push_back(e);
}

void OVActorEvents::Update() {
    ++s_WalkDepth;
    // A destructor lowers the depth, so an exception from DoEvent cannot leave it raised; the
    // pools drop spent unpooled events only at depth 0.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{s_WalkDepth};
    for (m_Cursor = 0; m_Cursor < static_cast<std::ptrdiff_t>(m_Events.size()); ++m_Cursor)
        m_Events[static_cast<std::size_t>(m_Cursor)]->DoEvent();
    // Every entry still queued has been dispatched (removed ones were released when removed).
    m_Cursor = -1;
    m_Events.clear();
}

bool OVActorEvents::HasEvent(OVEventBase::EEventType type) const {
    return std::any_of(m_Events.begin(), m_Events.end(), [&](OVEventBase* e) { return e->EventType == type; });
}

bool OVActorEvents::HasFastMoveEvent() const {
    return std::any_of(m_Events.begin(), m_Events.end(), [](OVEventBase* e) {
        return e->EventType == OVEventBase::Move && static_cast<OVEventMove*>(e)->MoveType == EMoveType::FastMove;
    });
}

template <class P>
void OVActorEvents::RemoveIf(P pred) {
    std::vector<OVEventBase*> kept;
    kept.reserve(m_Events.size());
    std::ptrdiff_t removedBefore = 0;
    for (std::size_t i = 0; i < m_Events.size(); ++i) {
        OVEventBase* e = m_Events[i];
        // The event being dispatched is never removed from under the walk.
        if (static_cast<std::ptrdiff_t>(i) != m_Cursor && pred(e)) {
            e->Release();
            if (m_Cursor >= 0 && static_cast<std::ptrdiff_t>(i) < m_Cursor) ++removedBefore;
            continue;
        }
        kept.push_back(e);
    }
    m_Events = std::move(kept);
    // With the cursor at 3 and entries 0 and 2 removed, the cursor becomes 1, where the running
    // event now stands, and the walk goes on behind it.
    if (m_Cursor >= 0) m_Cursor -= removedBefore;
}

void OVActorEvents::ClearEvent(OVEventBase::EEventType type) {
    RemoveIf([&](OVEventBase* e) { return e->EventType == type; });
}

void OVActorEvents::ClearMoveEventExceptFastMove() {
    RemoveIf([](OVEventBase* e) {
        return e->EventType == OVEventBase::Move && static_cast<OVEventMove*>(e)->MoveType != EMoveType::FastMove;
    });
}

void OVActorEvents::Release() {
    for (OVEventBase* e : m_Events) e->Release();
    m_Events.clear();
}
