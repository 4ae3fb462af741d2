/*
 * Builds the node that fits a record's class type and carries it from creation to release.
 * InitVoxel sets the resting state, DoEnter and DoLeave switch it, and both hand their motion to
 * PlayAnimation and their effect to PlayEffect. Animations, effects and material loads start in
 * two steps: the request is stored in members and a timer is started, then the matching Delay or
 * Start method reads those members when it fires. A new request therefore replaces the pending one
 * of its kind. Timer, tween and load ids use 0 for "none", and callbacks reach the node through a
 * weak pointer plus the released flag.
 */
#include "voxel/OVVoxelBase.h"

#include <algorithm>

#include "core/OVDefine.h"
#include "core/OVLogManager.h"
#include "core/OVTimerManager.h"
#include "engine/assets/AnimationClip.h"
#include "engine/assets/Material.h"
#include "engine/core/Time.h"
#include "platform/PathGuard.h"
#include "resources/OVAssetsManager.h"
#include "script/OVNumberConvert.h"
#include "voxel/OVVoxelBlock.h"
#include "voxel/OVVoxelBlockModel.h"
#include "voxel/OVVoxelChunk.h"
#include "voxel/OVVoxelFloor.h"
#include "voxel/OVVoxelMeshModel.h"
#include "voxel/OVVoxelObject.h"
#include "voxel/OVVoxelTerrain.h"
#include "world/OVWorld.h"

namespace {

// Function-local static, so it is constructed on first use, whichever caller comes first. It
// starts empty, and DelayEffect takes an empty player to mean the world's effect manager.
OVVoxelBase::EffectPlayer& Player() {
    static OVVoxelBase::EffectPlayer player;
    return player;
}

std::int32_t StartOnce(float seconds, std::function<void()> fn) {
    return OVTimerManager::Instance().StartTimer(OVTimerManager::ETimerChannel::GameLogic, seconds, std::move(fn),
                                                 true);
}

// Takes the id by reference and zeroes it, so stopping twice is harmless and a stale id cannot
// reach a later timer.
void StopTimer(std::int32_t& uid) {
    if (uid != 0) OVTimerManager::Instance().StopTimer(uid);
    uid = 0;
}

}  // namespace

// Installing an empty function brings back the default route through OVWorld::Effects().
void OVVoxelBase::SetEffectPlayer(EffectPlayer player) { Player() = std::move(player); }

// ---- factories ------------------------------------------------------------------------------

std::shared_ptr<OVVoxelBase> OVVoxelBase::CreateVoxelClass(std::int32_t classType) {
    // Unknown class types fall to the default and give a plain OVVoxelBase, so callers can use the
    // result without a null test.
    switch (classType) {
        case OVVoxelDefine::BLOCK:
            return std::make_shared<OVVoxelBlock>();
        case OVVoxelDefine::BLOCKMODEL:
            return std::make_shared<OVVoxelBlockModel>();
        case OVVoxelDefine::MESHMODEL:
            return std::make_shared<OVVoxelMeshModel>();
        case OVVoxelDefine::CHUNK:
            return std::make_shared<OVVoxelChunk>();
        case OVVoxelDefine::OBJECT:
            return std::make_shared<OVVoxelObject>();
        case OVVoxelDefine::FLOOR:
            return std::make_shared<OVVoxelFloor>();
        case OVVoxelDefine::TERRAIN:
            return std::make_shared<OVVoxelTerrain>();
        default:
            return std::make_shared<OVVoxelBase>();
    }
}

std::shared_ptr<OVVoxelBase> OVVoxelBase::CreateVoxelInstByMono(OVSerializableMono* mono) {
    if (!mono || !mono->IsAlive()) return nullptr;
    // A component without a record counts as class 0, which ends in the default case above.
    auto node = CreateVoxelClass(mono->serialData ? mono->serialData->classType : 0);
    node->gameObject = mono->GetGameObject();
    node->serialData = mono->serialData;
    return node;
}

std::shared_ptr<OVVoxelBase> OVVoxelBase::CreateVoxelInst(engine::GameObject* monoGObj,
                                                          std::shared_ptr<OVSerialData> sData) {
    // A missing record becomes a fresh one, so the class type below can be read and Deserialize
    // gets a real object.
    if (!sData) sData = std::make_shared<OVSerialData>();
    auto node = CreateVoxelClass(sData->classType);
    node->gameObject = monoGObj;
    // Without a live object there is no component to update; the node still reads its record and
    // is returned as data alone.
    if (!monoGObj || !monoGObj->IsAlive()) {
        node->Deserialize(sData);
        return node;
    }
    OVSerializableMono* mono = monoGObj->GetComponent<OVSerializableMono>();
    // The node holds the component's previous record while Deserialize runs with the new one.
    // Setting the new record on the node first would lose the old values that Deserialize can
    // compare against.
    if (mono)
        node->serialData = mono->serialData;
    else
        mono = monoGObj->AddComponent<OVVoxelMono>();
    if (mono) mono->serialData = sData;
    node->Deserialize(sData);
    return node;
}

bool OVVoxelBase::IsKindOfClass(std::int32_t targetClassType, std::int32_t currentClassType) {
    // The relation is one-way: a search for objects accepts a block, but a search for blocks does
    // not accept an object. Chunks, floors and terrain match just their own type or a target of
    // NONE.
    if (targetClassType == OVVoxelDefine::NONE || targetClassType == currentClassType) return true;
    return targetClassType == OVVoxelDefine::OBJECT &&
           (currentClassType == OVVoxelDefine::BLOCK || currentClassType == OVVoxelDefine::BLOCKMODEL ||
            currentClassType == OVVoxelDefine::MESHMODEL);
}

// ---- queries --------------------------------------------------------------------------------

bool OVVoxelBase::IsRealLeft() const {
    // DoLeave sets LEFT at once, while its animation may still be waiting for the delay, so the
    // state alone does not tell that the node has finished leaving.
    if (m_curVoxelState != VoxelState::LEFT || m_lastDelayAnimeTimerID != 0) return false;
    if (m_tween != 0 && engine::TweenService::Instance().IsRunning(m_tween)) return false;
    // DelayAnimation raises needUpdate when it starts a clip, which keeps the node from counting
    // as gone while the clip is tracked.
    if (OVVoxelAnimationMono* mono = m_animationMono.Get(); mono && mono->needUpdate) return false;
    return true;
}

bool OVVoxelBase::IsDynamicTrans() const {
    engine::GameObject* go = gameObject.Get();
    return go && go->GetLayer() == OVDefine::LayerVoxelDynamic;
}

bool OVVoxelBase::IsActive() const {
    engine::GameObject* go = gameObject.Get();
    return go && go->ActiveSelf();
}

void OVVoxelBase::SetActive(bool bActive) {
    engine::GameObject* go = gameObject.Get();
    // Returns early when nothing would change, so OnActive and OnDeactive run once per real
    // switch. The test uses the object's own flag, not that of its parents.
    if (!go || go->ActiveSelf() == bActive) return;
    go->SetActive(bActive);
    if (bActive)
        OnActive();
    else
        OnDeactive();
}

OVVoxelBase::Footprint OVVoxelBase::GetFootprint() const {
    Footprint f;
    if (!serialData) return f;
    // Point queries run over every object of a chunk: one pass over the entries, not five,
    // each type taking its first entry.
    double v[5] = {0, 0, 0, 0, 0};
    // One bit per slot marks the types already read. A SIZE_X entry goes to slot 2 and sets bit
    // value 4; a second SIZE_X finds that bit set and is skipped, even if the first value was 0.
    unsigned found = 0;
    for (const auto& e : serialData->numberDatas) {
        if (!e) continue;
        int slot;
        switch (e->VarType) {
            case OVVoxelDefine::WORLD_POS_X:
                slot = 0;
                break;
            case OVVoxelDefine::WORLD_POS_Y:
                slot = 1;
                break;
            case OVVoxelDefine::SIZE_X:
                slot = 2;
                break;
            case OVVoxelDefine::SIZE_Y:
                slot = 3;
                break;
            case OVVoxelDefine::DESIGN_TYPE:
                slot = 4;
                break;
            default:
                continue;
        }
        if (found & (1u << slot)) continue;
        found |= 1u << slot;
        v[slot] = e->VarValue;
    }
    // Types absent from the record stay 0, so a record without sizes gives an empty footprint that
    // no point can hit.
    f.sizeX = static_cast<float>(OVNumberConvert::ToInt32(v[2])) * OVVoxelDefine::BlockSize;
    f.sizeY = static_cast<float>(OVNumberConvert::ToInt32(v[3])) * OVVoxelDefine::BlockSize;
    f.designType = OVNumberConvert::ToInt32(v[4]);
    engine::GameObject* go = gameObject.Get();
    // A dynamic node may have moved away from its recorded cell, so its origin comes from the
    // transform. The footprint's y is the world's z, since it lies on the ground plane.
    if (go && go->GetLayer() == OVDefine::LayerVoxelDynamic) {
        const engine::Vector3 p = go->GetTransform()->position();
        f.x0 = p.x;
        f.y0 = p.z;
    } else {
        f.x0 = static_cast<float>(OVNumberConvert::ToInt32(v[0])) * OVVoxelDefine::BlockSize;
        f.y0 = static_cast<float>(OVNumberConvert::ToInt32(v[1])) * OVVoxelDefine::BlockSize;
    }
    return f;
}

bool OVVoxelBase::TestPos(float x, float y) const {
    const Footprint f = GetFootprint();
    // Half-open bounds keep two footprints that share an edge from both claiming a point on it.
    // With x0 = 4 and sizeX = 2, x = 4 and x = 5.9 are inside and x = 6 is not.
    return x >= f.x0 && x < f.x0 + f.sizeX && y >= f.y0 && y < f.y0 + f.sizeY;
}

engine::Vector3 OVVoxelBase::GetEffectPos() const {
    engine::GameObject* go = gameObject.Get();
    const engine::Vector3 p = go ? go->GetTransform()->position() : engine::Vector3{};
    // Moves from the object's origin by half of each size: SizeX() 4 and SizeY() 2 add (2, 0, 1).
    // Without an object the offset starts from the zero vector.
    return p + engine::Vector3{static_cast<float>(SizeX()) * 0.5f, 0.0f, static_cast<float>(SizeY()) * 0.5f};
}

// ---- helpers --------------------------------------------------------------------------------

std::function<void()> OVVoxelBase::Later(std::function<void(OVVoxelBase&)> fn) {
    // The node must already be owned by a shared_ptr. Called from a constructor, this would yield
    // an empty weak pointer and a callback that does nothing.
    std::weak_ptr<OVVoxelBase> weak = weak_from_this();
    return [weak, fn = std::move(fn)] {
        // Holding the locked pointer keeps the node alive until fn returns, even if fn drops the
        // last outside reference.
        std::shared_ptr<OVVoxelBase> self = weak.lock();
        if (self && self->AliveToken()) fn(*self);
    };
}

std::optional<std::string> OVVoxelBase::VoxelBundle(const std::string& name) {
    // The archive manager's rule: back-slashes are separators (the data is authored on desktops).
    std::string probe = name;
    // The normalised copy serves the check alone; the returned path keeps the separators of the
    // given name.
    std::replace(probe.begin(), probe.end(), '\\', '/');
    const std::string reason = PathGuard::Explain(probe);
    if (!reason.empty()) {
        OVLogManager::Instance().LogError("Voxel bundle name \"{0}\" refused: {1}", name, reason);
        return std::nullopt;
    }
    return "voxel/" + name + ".bundle";
}

engine::Animation* OVVoxelBase::EnsureAnimation(engine::GameObject* animObj) {
    if (!animObj) return nullptr;
    engine::Animation* anim = animObj->GetComponent<engine::Animation>();
    if (!anim) anim = animObj->AddComponent<engine::Animation>();
    // Remembered here because EnsureAnimationMono copies m_animation into the tracking component,
    // so this method has to run first.
    m_animation = anim;
    return anim;
}

void OVVoxelBase::EnsureAnimationMono(engine::GameObject* animObj) {
    if (!animObj) return;
    OVVoxelAnimationMono* mono = animObj->GetComponent<OVVoxelAnimationMono>();
    if (!mono) mono = animObj->AddComponent<OVVoxelAnimationMono>();
    if (!mono) return;
    mono->m_animation = m_animation;
    // Takes the start pose before any motion, as AdjustSelf later puts the object back to it.
    mono->SetStartData();
    m_animationMono = mono;
}

// ---- initialisation and snapping ------------------------------------------------------------

void OVVoxelBase::InitVoxel() {
    const auto fileConfig = static_cast<std::int32_t>(OVVoxelDefine::VoxelAnimationType::FILE_CONFIG);
    const auto animatorConfig = static_cast<std::int32_t>(OVVoxelDefine::VoxelAnimationType::ANIMATOR_CONFIG);
    engine::GameObject* animObj = animationGameObject();
    // The animation components are added as soon as either direction uses a clip file; each clip
    // is then loaded just for the direction that needs it.
    if (AnimationEnter() == fileConfig || AnimationLeave() == fileConfig) {
        if (EnsureAnimation(animObj)) EnsureAnimationMono(animObj);
        if (AnimationEnter() == fileConfig) TryLoadAnimation(AnimationEnterConfig());
        if (AnimationLeave() == fileConfig) TryLoadAnimation(AnimationLeaveConfig());
    }
    if ((AnimationEnter() == animatorConfig || AnimationLeave() == animatorConfig) && animObj)
        m_animator = animObj->GetComponent<engine::Animator>();
    // Sets the state directly instead of going through DoEnter or DoLeave, so initialising plays
    // nothing and does not call OnEnter or OnLeave.
    if (DefaultLeave()) {
        SetRenderShow(false, SetRenderWithChildren());
        m_curVoxelState = VoxelState::LEFT;
    } else {
        SetRenderShow(true, SetRenderWithChildren());
        m_curVoxelState = VoxelState::ENTERED;
    }
    // ChangeMaterial builds new names from this one and ignores nodes where it stayed empty, such
    // as those without a MeshRenderer.
    if (engine::GameObject* go = gameObject.Get())
        if (auto* mr = go->GetComponent<engine::MeshRenderer>())
            if (auto mat = mr->sharedMaterial()) m_strMaterialName = mat->GetName();
}

void OVVoxelBase::TryLoadAnimation(const std::string& resourceFileName) {
    engine::Animation* anim = m_animation.Get();
    // A clip already present under this name is not loaded again, which also covers the same file
    // being named for enter and leave once it has arrived.
    if (!anim || resourceFileName.empty() || anim->GetClip(resourceFileName)) return;
    auto file = VoxelBundle(resourceFileName);
    if (!file) return;
    std::weak_ptr<OVVoxelBase> weak = weak_from_this();
    OVAssetsManager::Instance().LoadVoxelAnimation(
        *file, LoadAction([weak](const AssetObject& obj, const std::string&, AssetType) {
            std::shared_ptr<OVVoxelBase> self = weak.lock();
            if (!self || !self->AliveToken() || !obj) return;
            engine::Animation* a = self->m_animation.Get();
            auto clip = std::dynamic_pointer_cast<engine::AnimationClip>(obj);
            // The clip is registered under the asset's own name, while PlayAnimation looks it up
            // by the configured name. The two must match for the clip to play.
            if (a && clip) a->AddClip(clip, obj->GetName());
        }),
        AssetType::Scene);
}

void OVVoxelBase::AdjustSelf() {
    // Both players are halted before the pose is restored, so that they do not go on driving the
    // transform.
    if (engine::Animator* animator = m_animator.Get()) animator->speed = 0;
    if (engine::Animation* anim = m_animation.Get()) anim->Stop();
    OVVoxelAnimationMono* mono = m_animationMono.Get();
    if (mono) {
        engine::Transform* t = mono->GetTransform();
        t->SetLocalPosition(mono->startLocalPos);
        t->SetLocalRotation(mono->startLocalRotation);
    }
    // The subclass hook snaps from the start pose, not from wherever an animation had left the
    // object.
    OnAdjustSelf();
    // Fetched again because the hook may have changed the component. The snapped pose then becomes
    // the new start pose, so the next AdjustSelf does not undo the snap.
    if ((mono = m_animationMono.Get())) mono->SetStartData();
}

// ---- enter and leave ------------------------------------------------------------------------

void OVVoxelBase::DoEnter(bool play, bool effect) {
    // Entering is accepted from NONE as well as LEFT, while DoLeave needs ENTERED, so leaving a
    // node that was not yet initialised does nothing.
    if (m_curVoxelState == VoxelState::ENTERED) return;
    if (play) {
        // Hidden first so the object is not seen at rest during the delay; DelayAnimation turns
        // the renderers on when the timer fires.
        SetRenderShow(false, SetRenderWithChildren());
        PlayAnimation(AnimationEnter(), AnimationEnterConfig(), AnimationEnterDelay());
    } else {
        AdjustSelf();
        SetRenderShow(true, SetRenderWithChildren());
    }
    if (effect) PlayEffect(EffectIDEnter(), AnimationEnterDelay());
    // The state changes when the enter is requested, not when the animation ends, and OnEnter
    // already sees the new state.
    m_curVoxelState = VoxelState::ENTERED;
    OnEnter(play, effect);
}

void OVVoxelBase::DoLeave(bool play, bool effect) {
    if (m_curVoxelState != VoxelState::ENTERED) return;
    if (play) {
        // A leaving object has to stay visible while its animation plays, so the renderers are
        // switched on here, unlike in DoEnter.
        SetRenderShow(true, SetRenderWithChildren());
        PlayAnimation(AnimationLeave(), AnimationLeaveConfig(), AnimationLeaveDelay());
    } else {
        AdjustSelf();
        SetRenderShow(false, SetRenderWithChildren());
    }
    if (effect) PlayEffect(EffectIDLeave(), AnimationLeaveDelay());
    m_curVoxelState = VoxelState::LEFT;
    OnLeave(play, effect);
}

// ---- animation player -----------------------------------------------------------------------

void OVVoxelBase::PlayAnimation(std::int32_t voxelAnimationType, const std::string& config, float delay) {
    using Type = OVVoxelDefine::VoxelAnimationType;
    engine::TweenService& tweens = engine::TweenService::Instance();
    if (engine::GameObject* go = gameObject.Get()) tweens.KillAll(go);
    // The move tween may run on a model child rather than the node's object: it ends too.
    if (m_tween != 0) tweens.Stop(m_tween);
    m_tween = 0;

    engine::GameObject* animObj = animationGameObject();
    const auto type = static_cast<Type>(voxelAnimationType);
    // Offsets are relative to the snapped rest height, hence AdjustSelf first. With a rest y of 2,
    // FALLING_IN starts at 12 and ends at 2, FALLING_OUT goes from 2 to -8, and RISING_IN goes
    // from -8 to 2.
    auto fall = [&](float startOffset, float endOffset, engine::TweenService::Ease ease) {
        AdjustSelf();
        // Looked up again after AdjustSelf, since its hook may have replaced the animated object.
        engine::GameObject* obj = animationGameObject();
        if (!obj) return;
        engine::Transform* t = obj->GetTransform();
        const engine::Vector3 p = t->localPosition();
        t->SetLocalPosition({p.x, p.y + startOffset, p.z});
        m_tween = tweens.MoveLocalY(t, p.y + endOffset, 3.0f, ease);
    };
    switch (type) {
        case Type::FILE_CONFIG: {
            engine::Animation* anim = EnsureAnimation(animObj);
            // A clip that has not finished loading, or failed to load, ends the call before a new
            // timer is started.
            if (!anim || !anim->GetClip(config)) return;
            if (!m_animationMono) EnsureAnimationMono(animObj);
            break;
        }
        case Type::FALLING_IN:
            fall(10.0f, 0.0f, engine::TweenService::Ease::InOutExpo);
            break;
        case Type::FALLING_OUT:
            fall(0.0f, -10.0f, engine::TweenService::Ease::InSine);
            break;
        case Type::RISING_IN:
            fall(-10.0f, 0.0f, engine::TweenService::Ease::InOutExpo);
            break;
        case Type::ANIMATOR_CONFIG:
            if (!m_animator && animObj) m_animator = animObj->GetComponent<engine::Animator>();
            if (!m_animator) return;
            break;
        default:
            break;
    }
    if (m_tween != 0) {
        // Clearing the id on completion tells DelayAnimation and Release that there is no tween
        // left to handle.
        std::function<void()> done = Later([](OVVoxelBase& self) { self.m_tween = 0; });
        tweens.OnComplete(m_tween, std::move(done));
    }
    // From here everything is frozen until the delay ends: clip stopped, animator at speed 0,
    // tween paused at its start offset. A delay of 0 takes the same path through the timer.
    if (engine::Animation* anim = m_animation.Get()) anim->Stop();
    m_delayPlayAnimation = config;
    if (engine::Animator* animator = m_animator.Get()) animator->speed = 0;
    if (m_tween != 0) tweens.Pause(m_tween);
    StopTimer(m_lastDelayAnimeTimerID);
    m_lastDelayAnimeTimerID = StartOnce(delay, Later([](OVVoxelBase& self) { self.DelayAnimation(); }));
}

void OVVoxelBase::DelayAnimation() {
    // The timer has fired, so its id is cleared first; otherwise IsRealLeft would go on reporting
    // a pending animation.
    m_lastDelayAnimeTimerID = 0;
    SetRenderShow(true, SetRenderWithChildren());
    const std::string& name = m_delayPlayAnimation;
    if (engine::Animation* anim = m_animation.Get(); anim && !name.empty()) {
        anim->Play(name, engine::Animation::PlayMode::StopAll);
        if (OVVoxelAnimationMono* mono = m_animationMono.Get()) {
            // Hands the clip to the tracking component, whose flag IsRealLeft reads.
            mono->needUpdate = true;
            mono->checkAnimationName = name;
        }
    }
    if (engine::Animator* animator = m_animator.Get(); animator && !name.empty()) {
        // Undoes the speed 0 set by PlayAnimation, AdjustSelf or a stop call; without it the state
        // would start but stay on its first frame.
        animator->speed = 1;
        animator->Play(name, 0, 0.0f);
    }
    if (m_tween != 0) engine::TweenService::Instance().Resume(m_tween);
}

void OVVoxelBase::StopAnimation() {
    // Halts the clip and the animator but leaves a pending delay timer and the move tween as they
    // are.
    if (engine::Animation* anim = m_animation.Get()) anim->Stop();
    if (engine::Animator* animator = m_animator.Get()) animator->speed = 0;
}

// ---- effects --------------------------------------------------------------------------------

void OVVoxelBase::PlayEffect(std::int32_t effectid, float delay) {
    // Id 0 means no effect and leaves an already pending one in place. Any other id replaces it,
    // because enter, leave and material effects share one timer and one id.
    if (effectid == 0) return;
    StopTimer(m_lastDelayEffectTimerID);
    m_delayEffectID = effectid;
    m_lastDelayEffectTimerID = StartOnce(delay, Later([](OVVoxelBase& self) { self.DelayEffect(); }));
}

void OVVoxelBase::DelayEffect() {
    m_lastDelayEffectTimerID = 0;
    // Read when the timer fires rather than when the effect was requested, so it follows an object
    // that moved during the delay.
    const engine::Vector3 pos = GetEffectPos();
    if (Player()) {
        Player()(m_delayEffectID, 0, pos, 1.0f, false, 0.0f);
        return;
    }
    // The position is the effect's target: a Stand effect without a caster stands there (as the
    // caster's position it would stand at the origin).
    OVWorld::Effects().PlayEffect(m_delayEffectID, 0, pos, 1.0f, false, 0.0f);
}

// ---- showing --------------------------------------------------------------------------------

void OVVoxelBase::SetRenderShow(bool bShow, bool withChildren) {
    IsRenderShow = bShow;
    engine::GameObject* go = gameObject.Get();
    // A separate flag is needed because a null selfRend can also mean that the search found no
    // renderer; the flag stops it from being repeated.
    if (!m_selfRendFound && go) {
        selfRend = go->GetComponent<engine::Renderer>();
        m_selfRendFound = true;
    }
    if (engine::Renderer* r = selfRend.Get()) r->enabled = bShow;
    if (withChildren) {
        // The child list is gathered on the first call that includes children and then reused, so
        // renderers added later are not in it.
        if (!rends && go) {
            std::vector<engine::Ref<engine::Renderer>> list;
            GetChildrenRenderer(go->GetTransform(), list);
            rends = std::move(list);
        }
        if (rends)
            for (const auto& ref : *rends)
                if (engine::Renderer* r = ref.Get()) r->enabled = bShow;
    }
    OnSetRenderShow(bShow);
}

void OVVoxelBase::GetChildrenRenderer(engine::Transform* trans,
                                      std::vector<engine::Ref<engine::Renderer>>& rlist) const {
    if (!trans) return;
    for (int i = 0; i < trans->childCount(); ++i) {
        engine::Transform* child = trans->GetChild(i);
        engine::GameObject* go = child ? child->GetGameObject() : nullptr;
        // A child with its own record is a voxel in its own right, so it and its whole subtree are
        // left out. With a plain roof holding a recorded lamp, the roof's renderer is collected
        // and the lamp's is not.
        if (!go || go->GetComponent<OVSerializableMono>()) continue;
        if (auto* r = go->GetComponent<engine::Renderer>()) rlist.emplace_back(r);
        GetChildrenRenderer(child, rlist);
    }
}

// ---- material change ------------------------------------------------------------------------

const LoadAction& OVVoxelBase::MaterialAction() {
    // Built once and kept, because RemoveLoad is given the same action that the load was started
    // with.
    if (!m_MaterialAction) {
        std::weak_ptr<OVVoxelBase> weak = weak_from_this();
        m_MaterialAction = LoadAction([weak](const AssetObject& obj, const std::string&, AssetType) {
            std::shared_ptr<OVVoxelBase> self = weak.lock();
            if (!self || !self->AliveToken()) return;
            // Cleared before the checks, so a failed load also counts as finished and is not
            // cancelled later.
            self->m_MaterialLoadTask = 0;
            auto mat = std::dynamic_pointer_cast<engine::Material>(obj);
            engine::GameObject* go = self->gameObject.Get();
            if (!mat || !go) return;
            if (auto* mr = go->GetComponent<engine::MeshRenderer>()) mr->SetSharedMaterial(mat);
        });
    }
    return m_MaterialAction;
}

void OVVoxelBase::ChangeMaterial(const std::string& name, bool delay, bool effect) {
    if (name == m_strMaterialName || m_strMaterialName.empty()) return;
    // A load still running for an earlier request is withdrawn first, or its late answer could
    // overwrite the newer material.
    if (m_MaterialLoadTask != 0) {
        OVAssetsManager::Instance().RemoveLoad(m_MaterialLoadTask, MaterialAction(), {}, {});
        m_MaterialLoadTask = 0;
    }
    // Replaces what follows the last underscore: "wall_stone_red" with name "blue" gives
    // "wall_stone_blue". A current name without an underscore is replaced whole.
    const std::size_t cut = m_strMaterialName.rfind('_');
    const std::string stem = cut == std::string::npos ? name : m_strMaterialName.substr(0, cut + 1) + name;
    auto file = VoxelBundle(stem);
    if (!file) return;
    m_strDelayMaterialFileName = *file;
    StopTimer(m_lastDelayMaterialTimerID);
    m_lastDelayMaterialTimerID =
        StartOnce(delay ? AnimationEnterDelay() : 0.0f, Later([](OVVoxelBase& self) { self.StartMaterialLoad(); }));
    if (effect) PlayEffect(EffectIDMaterial(), AnimationEnterDelay());
}

void OVVoxelBase::StartMaterialLoad() {
    m_lastDelayMaterialTimerID = 0;
    const std::uint32_t task =
        OVAssetsManager::Instance().LoadAssets(m_strDelayMaterialFileName, MaterialAction(), AssetType::Scene);
    // A load answered inside the call has already run the callback (task 0).
    m_MaterialLoadTask = task;
}

// ---- named animations and models ------------------------------------------------------------

void OVVoxelBase::PlayObjectAnimation(const std::string& name) {
    engine::GameObject* go = gameObject.Get();
    if (!go || name.empty()) return;
    // Searches for the components once, so objects that have neither do not pay for it on each
    // call. Components already found by InitVoxel are kept.
    if (!m_objectAnimLooked) {
        m_objectAnimLooked = true;
        if (engine::GameObject* animObj = animationGameObject()) {
            if (!m_animation) m_animation = animObj->GetComponent<engine::Animation>();
            if (!m_animator) m_animator = animObj->GetComponent<engine::Animator>();
        }
    }
    if (engine::Animation* anim = m_animation.Get(); anim && anim->GetClip(name))
        PlayAnimation(static_cast<std::int32_t>(OVVoxelDefine::VoxelAnimationType::FILE_CONFIG), name, 0.0f);
    // If both players exist, this call replaces the timer started just above. Both still run,
    // since DelayAnimation plays the stored name on each.
    if (m_animator)
        PlayAnimation(static_cast<std::int32_t>(OVVoxelDefine::VoxelAnimationType::ANIMATOR_CONFIG), name, 0.0f);
}

void OVVoxelBase::StopObjectAnimation(const std::string& name) {
    if (!gameObject || name.empty()) return;
    // Stops just the named clip, whereas the animator is frozen whatever state it is in.
    if (engine::Animation* anim = m_animation.Get()) anim->Stop(name);
    if (engine::Animator* animator = m_animator.Get()) animator->speed = 0;
}

void OVVoxelBase::ChangeModel(const std::string& name) {
    engine::GameObject* go = gameObject.Get();
    if (!go) return;
    engine::Transform* t = go->GetTransform();
    // Goes through direct children alone. Each child of that name is switched on and the rest off,
    // so an unknown name hides them all.
    for (int i = 0; i < t->childCount(); ++i)
        if (engine::Transform* child = t->GetChild(i))
            child->GetGameObject()->SetActive(child->GetGameObject()->GetName() == name);
}

// ---- breaking -------------------------------------------------------------------------------

bool OVVoxelBase::CanBroken() {
    engine::GameObject* go = gameObject.Get();
    if (!go || !go->ActiveInHierarchy()) return false;
    // A disabled first mesh renderer means the node is hidden, and a hidden node cannot be broken.
    if (auto* mr = go->GetComponentInChildren<engine::MeshRenderer>(); mr && !mr->enabled) return false;
    if (!m_animation) m_animation = go->GetComponent<engine::Animation>();
    engine::Animation* anim = m_animation.Get();
    return anim && anim->GetClip(BrokenAction);
}

void OVVoxelBase::Broken(float cd) {
    // A node that is already broken ignores further hits, so they do not restart its cooldown.
    if (!CanBroken() || m_BrokenTime != 0 || m_BrokenCD != 0) return;
    m_BrokenCD = cd;
    m_BrokenTime = engine::Time::time();
    PlayObjectAnimation(BrokenAction);
}

void OVVoxelBase::Update() {
    // Broken at time 12 with a cooldown of 5, the node comes back on the first update after 17. A
    // cooldown of 0 fails the first test, so the node stays broken until Resume is called
    // directly.
    if (m_BrokenCD != 0 && engine::Time::time() - m_BrokenTime > m_BrokenCD) Resume();
}

void OVVoxelBase::Resume() {
    // Zeroing both values is what lets Broken accept the node again.
    m_BrokenTime = 0;
    m_BrokenCD = 0;
    StopObjectAnimation(BrokenAction);
    PlayObjectAnimation(BornAction);
}

// ---- release --------------------------------------------------------------------------------

void OVVoxelBase::Release() {
    if (m_MaterialLoadTask != 0) {
        OVAssetsManager::Instance().RemoveLoad(m_MaterialLoadTask, MaterialAction(), {}, {});
        m_MaterialLoadTask = 0;
    }
    StopTimer(m_lastDelayAnimeTimerID);
    StopTimer(m_lastDelayEffectTimerID);
    StopTimer(m_lastDelayMaterialTimerID);
    // The move tween would go on moving the object for a node nobody drives any more.
    if (m_tween != 0) engine::TweenService::Instance().Stop(m_tween);
    m_tween = 0;
    // Clip loads from TryLoadAnimation are not cancelled here; this flag makes their callbacks,
    // and any other late one, return without touching the node. The ids zeroed above make a second
    // Release harmless.
    m_Released = true;
}
