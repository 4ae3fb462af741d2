/*
 * Fills a monster with its script-set values and gives it its own behaviour on top of OVActor.
 * RefreshActorMonsterParams stores the values and the other methods read them later: BlockSize and
 * HitPointNames when the model loads, the turn values at each turning call. Update hands on a
 * birth request and holds the height at the last walkable cell. SetFaceDirection begins a turn
 * when the direction is dirty or forced and moves it on by one frame per call, with
 * m_StartTurnAroundTime above 0 marking a running turn.
 */
#include "actors/OVActorMonster.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "actors/OVActorMain.h"
#include "core/OVDefine.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "scene/OVSceneManager.h"

using P = OVActorAnimation::AnimationPriority;

// Declared on OVActor, so it can be called on an actor of another kind, which it leaves untouched.
// Part of the values go to base fields and the rest to the monster through the cast pointer.
void OVActor::RefreshActorMonsterParams(
    std::int32_t monsterType, bool needBorn, const std::string& bornAnim, std::int32_t bornEffect, bool showShadow,
    bool showSelect, float nameHeight, bool canBeSelected, bool deathDisappear, bool showCustomColor,
    const std::string& idleAnim, std::int32_t turningType, float effectModify, bool canHitOver, bool playHurt,
    const std::string& bornSound, const std::string& deadSound, float hitHeight, bool checkFight,
    float turnAroundSpeed, const std::string& turnLeftAction, const std::string& turnRightAction,
    const std::optional<std::string>& hitPointNames, bool deathSlag, bool enableDeadType, float blockSize,
    std::int32_t bossType, const std::string& bossDeadSound) {
    if (Type != EActorType::Monster) return;
    auto* m = dynamic_cast<OVActorMonster*>(this);
    if (!m) return;
    m->MonsterType = static_cast<OVActorMonster::EMonsterType>(monsterType);
    NeedBorn = needBorn;
    BornAnim = bornAnim;
    BornEffect = bornEffect;
    SetCanShowShadow(showShadow);
    CanShowSelect = showSelect;
    NameHeight = nameHeight;
    m->CanBeSelected = canBeSelected;
    m->DeathDisappear = deathDisappear;
    m->ShowCustomColor = showCustomColor;
    IdleAnim = idleAnim;
    m->TurnningType = turningType;
    m->EffectModify = effectModify;
    m->CanHitOver = canHitOver;
    m->PlayHurt = playHurt;
    m->BornSound = bornSound;
    m->DeadSound = deadSound;
    HitHeight = hitHeight;
    m->CheckFight = checkFight;
    m->TurnAroundSpeed = turnAroundSpeed;
    m->TurnLeftAction = turnLeftAction;
    m->TurnRightAction = turnRightAction;
    m->HitPointNames = hitPointNames;
    m->DeathSlag = deathSlag;
    m->EnableDeadType = enableDeadType;
    m->BlockSize = blockSize;
    m->BossType = static_cast<OVActorMonster::EBossType>(bossType);
    m->BossDeadSound = bossDeadSound;
}

void OVActorMonster::Update() {
    OVActor::Update();
    // The request waits here until both the states and the model exist, then is cleared so that it
    // is handed over once.
    if (NeedBorn && ActorStates() && ActorObject) {
        ActorStates()->NeedBorn = true;
        NeedBorn = false;
    }
    const engine::Vector3 p = Pos();
    if (OVSceneManager::Instance().IsWalkablePosition(p.x, p.z)) {
        m_LastSafePos = p;
    } else {
        // Only the height is restored: from a last safe (10, 2, 10), a step to an unwalkable (11,
        // 5, 10) ends at (11, 2, 10).
        SetPos({p.x, m_LastSafePos.y, p.z});
        UpdatePosAndFace(true);
    }
}

void OVActorMonster::SetFaceDirection(bool force) {
    if (Dead) return;
    // Without a turn speed, or before a first direction is set, there is no timed turn and the
    // base class sets the facing.
    if (TurnAroundSpeed <= 0 || !m_DirInited) {
        OVActor::SetFaceDirection(force);
        return;
    }
    engine::GameObject* model = ActorObject.Get();
    if (!model) return;
    if (m_bDirDirty || force) {
        m_StartTurnAroundTime = static_cast<float>(engine::Time::realtimeSinceStartup());
        // A turn that starts at real time 0 still counts as running.
        if (m_StartTurnAroundTime <= 0) m_StartTurnAroundTime = FLT_MIN;
        eulerAngleVec.y = engine::Quaternion::FromToRotation(engine::Vector3::forward(), Dir()).eulerAngles().y;
        m_bDirDirty = false;
    }
    if (m_StartTurnAroundTime <= 0) return;
    float a = model->GetTransform()->eulerAngles().y;
    float b = eulerAngleVec.y;
    const float d = std::fabs(b - a);
    if (!(d > FLT_EPSILON)) return;
    float speed;
    // Takes the short way round by shifting one angle a full circle. From 350 to 10 the gap is
    // 340, so a becomes -10 and rises to 10, a turn of 20 degrees.
    if (d > OVDefine::HalfCycleAngle) {
        if (a > b) {
            speed = TurnAroundSpeed;
            a -= OVDefine::CycleAngle;
        } else {
            speed = -TurnAroundSpeed;
            b -= OVDefine::CycleAngle;
        }
    } else {
        speed = a < b ? TurnAroundSpeed : -TurnAroundSpeed;
    }
    m_TurnAction = speed > 0 ? TurnRightAction : TurnLeftAction;
    if (!m_TurnAction.empty() && ActorAnimation && !ActorAnimation->IsPlaying(m_TurnAction))
        ActorAnimation->PlayAnimation(m_TurnAction, P::Low, engine::WrapMode::Once, false);
    a += speed * engine::Time::deltaTime();
    // A step past the target is cut back to it and ends the turn. At speed 90 a frame of 0.02 s
    // turns 1.8 degrees.
    if ((speed > 0 && a > b) || (speed < 0 && a < b)) {
        a = b;
        m_StartTurnAroundTime = 0;
    }
    curEulerAngle.y = a;
    model->GetTransform()->SetLocalEulerAngles(curEulerAngle);
}

void OVActorMonster::OnObjectLoad() {
    OVActor::OnObjectLoad();
    engine::GameObject* model = ActorObject.Get();
    if (!model) return;
    if (BlockSize > 0) {
        auto* obstacle = model->AddComponent<engine::NavMeshObstacle>();
        // With BlockSize 3, Scale 2 and a player radius of 0.5 the obstacle radius is 1. A Scale
        // of 0 or less leaves BlockSize undivided.
        const float size = Scale > 0 ? BlockSize / Scale : BlockSize;
        // A player wider than the block leaves no obstacle, not a negative one.
        obstacle->radius = std::max(size - OVActorMain::Instance().ColliderRadius, 0.0f);
        obstacle->shape = engine::NavMeshObstacle::Shape::Capsule;
        obstacle->carving = true;
        obstacle->carveOnlyStationary = true;
        obstacle->carvingMoveThreshold = 0.5f;
        obstacle->carvingTimeToStationary = 0.2f;
    }
    if (HitPointNames && !HitPointNames->empty() && *HitPointNames != "null") {
        HitPoints.clear();
        const std::string& names = *HitPointNames;
        std::size_t start = 0;
        while (true) {
            const std::size_t end = names.find(';', start);
            const std::string name = names.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // Each name adds an entry even if the model lacks it, so an index in HitPoints matches
            // the place in the list: "a;b" gives a at 0 and b at 1.
            HitPoints.emplace_back(model->GetTransform()->Find(name));
            if (end == std::string::npos) break;
            start = end + 1;
        }
    }
}
