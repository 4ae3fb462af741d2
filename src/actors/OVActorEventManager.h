/*
 * Holds one shared ring of reusable events per kind: a caller takes an event from its pool, fills
 * in the fields and pushes it on an actor's queue. The pools are static, so actors draw on the
 * same slots, and a size is no hard limit, since a busy slot makes the pool build an extra event.
 */
#pragma once
// The pools of every event kind, made at start-up: 10 Hug, 20 SpecialMove, 20 Climb, 20 Dead,
// 40 Hurt, 20 Jump, 40 Move, 20 Relive, 40 Skill.

#include "actors/OVActorEventPool.h"
#include "actors/OVEventClimb.h"
#include "actors/OVEventDead.h"
#include "actors/OVEventHug.h"
#include "actors/OVEventHurt.h"
#include "actors/OVEventJump.h"
#include "actors/OVEventMove.h"
#include "actors/OVEventRelive.h"
#include "actors/OVEventSkill.h"
#include "actors/OVEventSpecialMove.h"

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
