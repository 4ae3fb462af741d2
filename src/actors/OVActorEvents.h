#pragma once
// The queue of events pushed on one actor, dispatched in push order at the start of the
// actor's update. The walk visits every entry not yet dispatched: events pushed during the walk
// join it, events removed during the walk are released without effect, and when an event
// removes entries standing before it the walk steps back by as many so nothing after it is
// skipped. Whatever is left when the walk ends is released, so no pool slot stays taken.

#include <cstddef>
#include <vector>

#include "actors/OVEventBase.h"
#include "actors/OVSkillCsvData.h"

class OVActor;

class OVActorEvents {
public:
    // The scratch record the scripts fill before they push an event naming a skill. All zero at
    // start-up (texts absent) and never reset.
    static inline OVSkillCsvData SkillCsvData{};

    explicit OVActorEvents(OVActor* actor) : m_Actor(actor) {}

    void Push(OVEventBase* e);
    void Update();
    bool HasEvent() const { return !m_Events.empty(); }
    bool HasEvent(OVEventBase::EEventType type) const;
    bool HasFastMoveEvent() const;
    void ClearEvent(OVEventBase::EEventType type);
    void ClearMoveEventExceptFastMove();
    void Release();
    void Reset() { Release(); }

    const std::vector<OVEventBase*>& Events() const { return m_Events; }
    // Dispatch walks under way (walks nest when an event steps another actor).
    static int WalkDepth() { return s_WalkDepth; }
    OVActor* Actor() const { return m_Actor; }

private:
    template <class P>
    void RemoveIf(P pred);

    OVActor* m_Actor;
    std::vector<OVEventBase*> m_Events;
    // The walk's position while dispatching; -1 otherwise.
    std::ptrdiff_t m_Cursor = -1;
    static inline int s_WalkDepth = 0;
};
