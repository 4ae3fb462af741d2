/*
 * Gives the actor code one shared pool for each kind of event, so that callers reach them by name
 * without holding a manager object.
 */
#pragma once
// The pools of every event kind, made at start-up: 10 Hug, 20 SpecialMove, 20 Climb, 20 Dead,
// 40 Hurt, 20 Jump, 40 Move, 20 Relive, 40 Skill.

#include "behaviour/OVActorEventPool.h"
#include "behaviour/OVEventClimb.h"
#include "behaviour/OVEventDead.h"
#include "behaviour/OVEventHug.h"
#include "behaviour/OVEventHurt.h"
#include "behaviour/OVEventJump.h"
#include "behaviour/OVEventMove.h"
#include "behaviour/OVEventRelive.h"
#include "behaviour/OVEventSkill.h"
#include "behaviour/OVEventSpecialMove.h"

// The members are inline statics: each pool is a single object however many sources include this
// header. Constructors of other static objects may run earlier and should not use them.
class OVActorEventManager {
public:
    static inline OVActorEventPool<OVEventHug> poolHug{10};
    static inline OVActorEventPool<OVEventSpecialMove> poolSpecialMove{20};
    static inline OVActorEventPool<OVEventClimb> poolClimb{20};
    static inline OVActorEventPool<OVEventDead> poolDead{20};
    static inline OVActorEventPool<OVEventHurt> poolHurt{40};
    static inline OVActorEventPool<OVEventJump> poolJump{20};
    static inline OVActorEventPool<OVEventMove> poolMove{40};
    static inline OVActorEventPool<OVEventRelive> poolRelive{20};
    static inline OVActorEventPool<OVEventSkill> poolSkill{40};
};
