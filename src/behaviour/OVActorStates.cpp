/*
 * Owns one object per actor state and decides on each Update which are stepped, ended or left
 * alone. The states share the bit mask m_Working, one bit per type, whose address the constructor
 * hands them; Update schedules from it without asking each state. While a dominant state works,
 * its rule governs the whole pass; otherwise Born and Idle are settled first and then the working
 * states are stepped. The list is indexed by state type, and once Release has emptied it GetState
 * returns null and Update does nothing.
 */
#include "actors/OVActorStates.h"

#include <bit>

#include "actors/OVActor.h"
#include "behaviour/OVStateBorn.h"
#include "behaviour/OVStateClimb.h"
#include "behaviour/OVStateDead.h"
#include "behaviour/OVStateHug.h"
#include "behaviour/OVStateHurt.h"
#include "behaviour/OVStateIdle.h"
#include "behaviour/OVStateJump.h"
#include "behaviour/OVStateMove.h"
#include "behaviour/OVStateSinging.h"
#include "behaviour/OVStateSkill.h"
#include "behaviour/OVStateSpecialMove.h"

using S = OVStateBase;

namespace {

// The scheduling rules 1-4: the dominant state, the states updated and the one left untouched.
struct Rule {
    S::EStateType when;
    // A working state that is neither set here nor the untouched one is ended.
    std::array<bool, S::EStateType_Max> update;
    int untouched;  // -1 for none
};

// Evaluated at compile time for the table below, so a type outside the array would not compile.
constexpr std::array<bool, S::EStateType_Max> Mask(std::initializer_list<int> on) {
    std::array<bool, S::EStateType_Max> m{};
    for (int i : on) m[static_cast<std::size_t>(i)] = true;
    return m;
}

// The order is the priority, as Update applies the first rule whose state works. With Jump and
// Climb both working, the Jump rule holds and Climb is ended. Each mask has to contain its own
// dominant state, or the rule would end it.
constexpr Rule kRules[] = {
    {S::EStateType_Dead, Mask({S::EStateType_Hurt, S::EStateType_Dead, S::EStateType_Jump}), -1},
    {S::EStateType_SpecialMove, Mask({S::EStateType_Hurt, S::EStateType_SpecialMove, S::EStateType_Hug}), -1},
    {S::EStateType_Jump,
     Mask({S::EStateType_IntonateSkill, S::EStateType_Hurt, S::EStateType_Jump, S::EStateType_Hug}), S::EStateType_Move},
    {S::EStateType_Climb, Mask({S::EStateType_Hurt, S::EStateType_Climb, S::EStateType_Hug}), S::EStateType_Move},
};

// The dominant states of the rules: while none of them works, no rule applies.
constexpr std::uint32_t RuleStates() {
    std::uint32_t mask = 0;
    for (const Rule& rule : kRules) mask |= 1u << rule.when;
    return mask;
}
constexpr std::uint32_t kRuleStates = RuleStates();

}  // namespace

// The order of these lines must match EStateType, because the type is used as the index and the
// accessors cast each slot to its class on that basis.
OVActorStates::OVActorStates(OVActor* actor) : m_Actor(actor) {
    m_States.push_back(std::make_unique<OVStateBorn>(actor));
    m_States.push_back(std::make_unique<OVStateIdle>(actor));
    m_States.push_back(std::make_unique<OVStateMove>(actor));
    m_States.push_back(std::make_unique<OVStateSkill>(actor));
    m_States.push_back(std::make_unique<OVStateSinging>(actor));
    m_States.push_back(std::make_unique<OVStateHurt>(actor));
    m_States.push_back(std::make_unique<OVStateDead>(actor));
    m_States.push_back(std::make_unique<OVStateJump>(actor));
    m_States.push_back(std::make_unique<OVStateClimb>(actor));
    m_States.push_back(std::make_unique<OVStateSpecialMove>(actor));
    m_States.push_back(std::make_unique<OVStateHug>(actor));
    for (auto& s : m_States) {
        // The states get the address of a member, so this object must stay where it is while they
        // exist. The mask is handed over before SetFinished, so that it is in place when the state
        // is first marked finished.
        s->KeepWorkingMask(&m_Working);
        s->SetFinished(true);
    }
}

OVActorStates::~OVActorStates() = default;

OVStateBase* OVActorStates::GetState(S::EStateType type) const {
    // A negative type turns into a huge index and fails the range test, as any type does after
    // Release.
    const auto i = static_cast<std::size_t>(type);
    return i < m_States.size() ? m_States[i].get() : nullptr;
}

void OVActorStates::StopWork(S::EStateType type) {
    OVStateBase* s = GetState(type);
    if (!s || s->Finished()) return;
    // Move is stopped through its own Stop instead of End. The cast relies on the slot order set
    // in the constructor.
    if (type == S::EStateType_Move)
        static_cast<OVStateMove*>(s)->Stop();
    else
        s->End();
}

// Ends the states but keeps the objects, so the table can go on being used; Release destroys them.
void OVActorStates::Reset() {
    for (auto& s : m_States) s->End();
}

void OVActorStates::Release() {
    for (auto& s : m_States) s->Release();
    m_States.clear();
    // The states are gone, so their bits must not stay behind for Update to follow.
    m_Working = 0;
}

EMoveType OVActorStates::MoveType() const {
    const auto* move = Get<OVStateMove>(S::EStateType_Move);
    // Falls back to a neutral value once the table is released, as the queries below do.
    return move ? move->MoveType() : EMoveType::None;
}

bool OVActorStates::MoveNavDrop() const {
    const auto* move = Get<OVStateMove>(S::EStateType_Move);
    return move && move->NavDrop();
}

engine::Vector3 OVActorStates::MoveNextPos() const {
    const auto* move = Get<OVStateMove>(S::EStateType_Move);
    return move ? move->GetNextPos() : engine::Vector3{};
}

engine::Vector3 OVActorStates::JumpTargetPos() const {
    const auto* jump = Get<OVStateJump>(S::EStateType_Jump);
    return jump ? jump->TargetPos() : engine::Vector3{};
}

engine::Vector3 OVActorStates::ClimbNextPos() const {
    const auto* climb = Get<OVStateClimb>(S::EStateType_Climb);
    return climb ? climb->GetNextPos() : engine::Vector3{};
}

void OVActorStates::PushJumpHoverTime(float time) {
    if (auto* jump = Get<OVStateJump>(S::EStateType_Jump)) jump->PushHoverTime(time);
}

void OVActorStates::AddHuggingActorAnimationInfo(bool play, const std::string& name, std::int32_t priority,
                                                 std::int32_t mode) {
    if (auto* hug = Get<OVStateHug>(S::EStateType_Hug)) hug->AddHuggingActorAnimationInfo(play, name, priority, mode);
}

bool OVActorStates::ActorHasModel() const { return m_Actor && m_Actor->ActorObject; }

void OVActorStates::StartBorn() {
    // Without a model the request stays set, so it can still be met by a later call or by Update.
    if (!NeedBorn || !ActorHasModel()) return;
    if (OVStateBase* born = GetState(S::EStateType_Born)) born->Start();
    NeedBorn = false;
}

// A finished state's Update and End do nothing, so only working states are visited; a state
// that releases the table from its step ends the pass.
void OVActorStates::Update() {
    // Tested again before each step in the loops below, since a step may have emptied the list.
    const auto whole = [this] { return m_States.size() == S::EStateType_Max; };
    if (!whole()) return;
    if ((m_Working & kRuleStates) != 0) {
        for (const Rule& rule : kRules) {
            if (!Works(rule.when)) continue;
            for (int t = 0; t < S::EStateType_Max && whole(); ++t) {
                if (!Works(t)) continue;
                OVStateBase* s = m_States[static_cast<std::size_t>(t)].get();
                // With Jump, Move and Idle working, the Jump rule steps Jump, leaves Move as it is
                // and ends Idle.
                if (rule.update[static_cast<std::size_t>(t)])
                    s->Update();
                else if (t != rule.untouched)
                    s->End();
            }
            // Leaves before the Born and Idle handling, so Idle is not started and a pending birth
            // waits while a rule applies.
            return;
        }
    }
    OVStateBase* idle = m_States[S::EStateType_Idle].get();
    if (NeedBorn && ActorHasModel()) {
        m_States[S::EStateType_Born]->Start();
        NeedBorn = false;
        idle->End();
    } else {
        // Hurt is left out along with Idle, so an actor that is only hurt keeps or starts Idle and
        // both are stepped below. Any other working state ends Idle.
        const std::uint32_t others = ~((1u << S::EStateType_Idle) | (1u << S::EStateType_Hurt));
        // The working mask answers for the idle state too, without reading it (ending a finished
        // state does nothing).
        if ((m_Working & others) == 0) {
            if (!Works(S::EStateType_Idle)) idle->Start();
        } else if (Works(S::EStateType_Idle)) {
            idle->End();
        }
    }
    // The working states in type order, the mask read again after each step: a state started
    // by an earlier one's step is stepped in the same pass, as when every type was tested in turn.
    const auto next = [this](int from) {
        // Shifting a 32-bit value by 32 or more is undefined, hence the test. With bits 2 and 5
        // set and from = 3, the shifted mask is binary 100, its lowest bit is 2, and the result is
        // 3 + 2 = 5.
        const std::uint32_t rest = from < 32 ? m_Working >> from : 0;
        return rest != 0 ? from + std::countr_zero(rest) : static_cast<int>(S::EStateType_Max);
    };
    // next returns EStateType_Max when no bit is left, which ends the loop. A state of a lower
    // type started during the pass is first stepped on the next Update.
    for (int t = next(0); t < S::EStateType_Max && whole(); t = next(t + 1))
        m_States[static_cast<std::size_t>(t)]->Update();
}
