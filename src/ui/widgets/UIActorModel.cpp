/*
 * Loads and shows an actor for a preview, with its clips, effects, mount, backdrops and left
 * weapon. Create makes the actor once and hooks two callbacks to it. Clip, scale, offset and
 * rotation are stored when asked for and applied again in OnObjectLoaded, so they may be set while
 * the model is still loading. Backdrops and the weapon come through load tasks whose callbacks
 * capture this object, so DetachLoads has to drop the pending ones before it goes.
 */
#include "ui/widgets/UIActorModel.h"

#include "actors/OVActorUI.h"
#include "core/OVGlobal.h"
#include "core/OVLogManager.h"
#include "effects/OVEffectManager.h"
#include "engine/animation/Animation.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/core/Object.h"
#include "engine/ui/FieldJson.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVObjectNameManager.h"
#include "scene/ShadowProjector.h"

namespace {

using Priority = OVActorAnimation::AnimationPriority;

constexpr int kOnce = static_cast<int>(engine::WrapMode::Once);
constexpr int kLoop = static_cast<int>(engine::WrapMode::Loop);
constexpr int kNormal = static_cast<int>(Priority::Normal);
// The turn about y given to a model on arrival, on unmounting and on a rotation reset.
const engine::Vector3 kFacing{0, 180, 0};

// Callers pass part types as plain ints; this range test comes before each cast to the enum.
bool IsPartType(int type) { return type >= 0 && type < static_cast<int>(OVAvatarPartType::Max); }

void StopIfLive(std::int32_t id) {
    // An id of 0 or less stands for no running effect.
    if (id > 0) OVEffectManager::Instance().StopEffect(id);
}

}  // namespace

UIActorModel::UIActorModel() {
    // The three actions are members because RemoveLoad is given the same action as the load it
    // detaches.
    m_OnSceneLoaded = LoadAction([this](const AssetObject& obj, const std::string& name, AssetType type) {
        OnSceneLoadedAsset(obj, name, type);
    });
    m_OnMultiSceneLoaded = LoadAction([this](const AssetObject& obj, const std::string& name, AssetType type) {
        OnMultiSceneLoaded(obj, name, type);
    });
    m_OnLeftWeaponLoaded = LoadAction([this](const AssetObject& obj, const std::string& name, AssetType type) {
        OnLeftWeaponLoaded(obj, name, type);
    });
}

UIActorModel::~UIActorModel() {
    // Without the when-destroyed step (the engine going down) only the loads are detached; the
    // actor's own release needs managers that may already be gone.
    DetachLoads();
}

void UIActorModel::DetachLoads() {
    auto detach = [](std::uint32_t& task, const LoadAction& action) {
        if (task != 0) OVAssetsManager::Instance().RemoveLoad(task, action, {}, {});
        // Zeroing the id makes the destructor's call after OnDestroy do nothing.
        task = 0;
    };
    detach(m_LoadSceneTaskId, m_OnSceneLoaded);
    for (auto& [path, task] : m_dicSceneLoadInstance) detach(task, m_OnMultiSceneLoaded);
    detach(m_loadLeftWeaponTaskId, m_OnLeftWeaponLoaded);
}

// ---------------------------------------------------------------- properties

bool UIActorModel::IsAllObjectLoaded() const {
    if (!m_actor) return false;
    // Without a mount an existing actor is enough, even while its model is still loading. Only
    // with hasMount are the loaded model and the mount object both required.
    if (!hasMount) return true;
    return m_actor->IsActorLoaded() && m_actor->ActorMountObject;
}

engine::GameObject* UIActorModel::ActorObject() const { return m_actor ? m_actor->ActorObject.Get() : nullptr; }

engine::GameObject* UIActorModel::ActorMountObject() const {
    return m_actor ? m_actor->ActorMountObject.Get() : nullptr;
}

float UIActorModel::ActorHeight() const { return m_actor ? m_actor->Height : 0; }

engine::GameObject* UIActorModel::multiSceneObject(const std::string& path) const {
    auto it = m_dicSceneObj.find(path);
    return it == m_dicSceneObj.end() ? nullptr : it->second.Get();
}

bool UIActorModel::multiSceneWanted(const std::string& path) const {
    auto it = m_dicSceneState.find(path);
    return it != m_dicSceneState.end() && it->second;
}

// ---------------------------------------------------------------- engine steps

void UIActorModel::Awake() { Create(); }

void UIActorModel::Create() {
    // A second call must not replace the actor or empty the backdrop maps.
    if (m_Created) return;
    m_Created = true;
    if (!m_actor) {
        m_actor = std::make_unique<OVActorUI>();
        m_actor->Init();
        // Both handlers are in place before SetActorModel can request a model, so even an
        // immediate answer reaches OnObjectLoaded.
        m_actor->RegisterOnObjectLoadedEventHandler([this](OVActor* a) { OnObjectLoaded(a); });
        m_actor->RegisterOnObjectMountEventHandler([this](OVActor* a) { OnObjectMount(a); });
        m_actor->NeedUpdateY = false;
        m_actor->NeedDynamicAnim = false;
    }
    m_dicSceneObj.clear();
    m_dicSceneState.clear();
    m_dicSceneLoadInstance.clear();
    SceneNode();
    // One slot for each effect that may run at the same time, with 0 for a free one;
    // PlayMultiEffect cycles through the number of slots fixed here.
    if (MultiEffectMaxCount > 0) m_MultiEffectInstanceIDs.assign(static_cast<std::size_t>(MultiEffectMaxCount), 0);
    multiEffectIndex = 0;
}

engine::Transform* UIActorModel::SceneNode() {
    if (engine::Transform* node = sceneNode.Get(*this)) return node;
    if (engine::Transform* found = GetTransform()->Find("camera/scene")) {
        // The node found is stored in sceneNode, which UIActor reads directly when it moves the
        // node out from below the camera.
        sceneNode.Set(found);
        return found;
    }
    return nullptr;
}

void UIActorModel::OnEnable() {
    // Only a looping clip is taken up again when the widget is shown; a clip played once is not
    // repeated.
    if (!HasAnimationComponent() || m_anim.empty() || m_wrapMode != kLoop) return;
    // A stored layer of 0 is replaced by the normal priority, here and in OnObjectLoaded.
    if (m_layer == 0) m_layer = kNormal;
    m_actor->ActorAnimation->SetCrossMode(false);
    PlayActorAnimation(m_anim, m_layer, m_wrapMode);
}

void UIActorModel::Update() {
    if (!m_actor) return;
    m_actor->Update();
    if (m_actor && m_actor->ActorAnimation) m_actor->ActorAnimation->Update();
}

void UIActorModel::OnDestroy() {
    // Effects are stopped while the actor they were started on still exists; the actor itself is
    // released last.
    StopIfLive(m_EffectInstanceID);
    StopIfLive(m_WeaponEffectInstanceID);
    StopIfLive(m_LeftWeaponEffectInstanceID);
    m_EffectInstanceID = m_WeaponEffectInstanceID = m_LeftWeaponEffectInstanceID = 0;
    m_EffectID = m_WeaponEffectID = m_LeftWeaponEffectID = 0;
    StopMultiEffect();
    if (engine::GameObject* weapon = m_leftWeaponObj.Get()) OVObjectNameManager::Destroy(weapon);
    m_leftWeaponObj.Reset();
    m_scenePath.clear();
    DetachLoads();
    if (m_actor) {
        m_actor->Release();
        m_actor.reset();
    }
}

// PlayFixed uses the actor and its animation untested, so its callers ask this first.
bool UIActorModel::HasAnimationComponent() const {
    return m_actor && m_actor->ActorAnimation && m_actor->ActorAnimation->AnimationComp();
}

void UIActorModel::PlayFixed(const std::string& name, int priority, int wrapMode) {
    m_actor->ActorAnimation->PlayAnimation(name, static_cast<Priority>(priority),
                                           static_cast<engine::WrapMode>(wrapMode), false, 1, 0, false, true, false);
}

// ---------------------------------------------------------------- model arrival

void UIActorModel::SetActorModel(const std::string& modelfile) {
    // Naming the current file again changes nothing and starts no reload.
    if (!m_actor || modelfile == m_actor->ModelFile) return;
    m_actor->ModelFile = modelfile;
    // The stored clip belonged to the previous model, so a clip for the new one has to be
    // requested after this call.
    m_anim.clear();
    m_actor->InitModel();
}

void UIActorModel::SetActorBackupModel(const std::string& modelfile) {
    // Only the name is stored; nothing is loaded here.
    if (m_actor) m_actor->BackupModelFile = modelfile;
}

// Brings a newly arrived model up to the state its callers have asked for so far: parent, pose,
// clip, shadow target, effect and mount action.
void UIActorModel::OnObjectLoaded(OVActor* actor) {
    engine::GameObject* go = actor ? actor->ActorObject.Get() : nullptr;
    if (!go) return;
    engine::Transform* t = go->GetTransform();
    if (engine::Transform* point = actorPoint.Get(*this)) t->SetParent(point, false);
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalEulerAngles(kFacing);
    OnObjectLoadedEvent();
    // The stored scale, offset and rotation replace the neutral pose set above, so calls made
    // before the model arrived still count.
    SetActorScale(ActorScale);
    SetActorOffset(PosOffset);
    OVActor::RefreshUIModelObject(go);
    SetActorRotation(m_Ratation);
    if (HasAnimationComponent() && !m_anim.empty()) {
        if (m_layer == 0) m_layer = kNormal;
        m_actor->ActorAnimation->SetCrossMode(false);
        // Goes straight to PlayFixed, without the IsActorLoaded test that PlayActorAnimation
        // makes.
        PlayFixed(m_anim, m_layer, m_wrapMode);
    }
    // Backdrops in this map that came before the actor get their shadow target now; later ones set
    // it in their own callback.
    for (const auto& [path, backdrop] : m_dicSceneObj)
        if (backdrop) TargetShadowProjector(backdrop.Get());
    // Starts the remembered effect again on the new model; with an id of 0 this only stops what is
    // running.
    PlayEffect(m_EffectID, true);
    if (ActorScale > 0 && m_EffectInstanceID > 0)
        OVEffectManager::Instance().SetEffectScale(m_EffectInstanceID, {ActorScale, ActorScale, ActorScale});
    if (hasMount && m_actor && m_actor->ActorAnimation && !m_actor->MountAction.empty())
        m_actor->ActorAnimation->PlayMountAnimation(m_actor->MountAction, Priority::High, engine::WrapMode::Loop);
}

// ---------------------------------------------------------------- looks

void UIActorModel::ChangeAvatar(int type, const std::string& file) {
    if (m_actor && IsPartType(type)) m_actor->ChangeAvatar(static_cast<OVAvatarPartType>(type), file, 1);
}

void UIActorModel::SetAvatarBackupModel(int type, const std::string& file) {
    if (m_actor && IsPartType(type)) m_actor->SetAvatarBackupModel(static_cast<OVAvatarPartType>(type), file);
}

void UIActorModel::ChangeAvatarColor(int avatarType, int index, const std::string& color) {
    if (!m_actor || !m_actor->Avatar || !IsPartType(avatarType)) return;
    const auto c = OVGlobal::ConvertRGBAToColor(color);
    // Text that yields no colour leaves the avatar unchanged.
    if (!c) return;
    m_actor->Avatar->ChangeAvatarColor(static_cast<OVAvatarPartType>(avatarType), index, {c->r, c->g, c->b, c->a});
}

void UIActorModel::SetIdleEmotion(const std::string& emotion) {
    if (m_actor && m_actor->Avatar) m_actor->Avatar->SetIdleEmotion(emotion);
}

void UIActorModel::ChangeEmotion(const std::string& emotion, int prioriy, int mode) {
    if (m_actor && m_actor->Avatar) m_actor->Avatar->ChangeEmoji(emotion, prioriy, mode);
}

void UIActorModel::ChangeTextureTile(int avatarType, const std::string& name) {
    if (m_actor && m_actor->Avatar && IsPartType(avatarType))
        m_actor->Avatar->ChangeTextureTile(static_cast<OVAvatarPartType>(avatarType), name);
}

void UIActorModel::ChangeDyeColor(int index, const std::string& color) {
    if (!m_actor) return;
    const auto c = OVGlobal::ConvertRGBAToColor(color);
    if (c) m_actor->ChangeDyeColor(index, engine::Color{c->r, c->g, c->b, c->a});
}

// ---------------------------------------------------------------- clips

void UIActorModel::PlayActorAnimation(const std::string& anim, int layer, int wrapMode) {
    if (anim.empty()) return;
    // The request is stored before the tests below, so a clip asked for too early is started by
    // OnObjectLoaded.
    m_anim = anim;
    m_layer = layer;
    m_wrapMode = wrapMode;
    if (!m_actor || !m_actor->IsActorLoaded() || !HasAnimationComponent()) return;
    m_actor->ActorAnimation->SetCrossMode(false);
    PlayFixed(anim, layer, wrapMode);
}

void UIActorModel::StopActorAnimation(const std::string& name) {
    // The stored m_anim stays, so a stopped looping clip starts again at the next OnEnable.
    if (!HasAnimationComponent()) return;
    if (name.empty())
        m_actor->ActorAnimation->StopAnimation();
    else
        m_actor->ActorAnimation->StopAnimation(name);
}

bool UIActorModel::IsPlaying(const std::string& name) const {
    if (name.empty() || !m_actor || !m_actor->ActorAnimation) return false;
    return m_actor->ActorAnimation->IsPlaying(name);
}

void UIActorModel::PlayActorAnimationConsiderLastAnim(const std::string& name) {
    if (name.empty()) return;
    // While the last clip named here is still playing, a new request is dropped, not queued.
    if (!m_lastAnimationName.empty() && IsPlaying(m_lastAnimationName)) return;
    m_anim = name;
    // The idle clip loops at the lowest priority; any other name plays once at the highest, which
    // also gives PlayActorAnimationUntilLastAnimEnd an end to wait for.
    if (name == "u_idle") {
        m_layer = static_cast<int>(Priority::Lowest);
        m_wrapMode = kLoop;
    } else {
        m_layer = static_cast<int>(Priority::Highest);
        m_wrapMode = kOnce;
    }
    if (HasAnimationComponent()) {
        m_actor->NeedDynamicAnim = true;
        PlayFixed(m_anim, m_layer, m_wrapMode);
    }
    // UntilLastAnimEnd waits on this name.
    m_lastAnimationName = name;
}

void UIActorModel::PlayActorAnimationUntilLastAnimEnd(const std::string& name, int layer, int wrapMode) {
    // A looping clip has no end to wait for, and a clip that is already the stored one needs no
    // second start.
    if (m_wrapMode != kOnce || name.empty() || name == m_anim) return;
    StartCoroutine(UntilLastAnimEnd(name, layer, wrapMode));
}

// The name is taken by value, because the coroutine goes on after the caller has returned and a
// reference could dangle by then.
engine::Routine UIActorModel::UntilLastAnimEnd(std::string name, int layer, int wrapMode) {
    while (IsPlaying(m_lastAnimationName)) co_await engine::NextFrame{};
    PlayActorAnimation(name, layer, wrapMode);
    // Forgetting the clip keeps OnEnable and OnObjectLoaded from playing it again.
    m_anim.clear();
}

void UIActorModel::PlayRootAnimaton(const std::string& name) {
    engine::Transform* point = actorPoint.Get(*this);
    if (name.empty() || !point) return;
    // This Animation sits on the actor point, so it is separate from the actor's own clips and
    // moves the node the actor hangs on.
    if (auto* animation = point->GetGameObject()->GetComponent<engine::Animation>()) animation->Play(name);
}

void UIActorModel::StopRootAnimation() {
    engine::Transform* point = actorPoint.Get(*this);
    if (!point) return;
    if (auto* animation = point->GetGameObject()->GetComponent<engine::Animation>()) animation->Stop();
}

// ---------------------------------------------------------------- effects

int UIActorModel::PlayEffect(int id, bool isUseUIModelLayer) {
    // Remembered so that OnObjectLoaded can start the effect again on the next model. The running
    // instance is stopped first, so one effect of this kind is live at a time, and an id of 0 or
    // less just stops it.
    m_EffectID = id;
    OVEffectManager& effects = OVEffectManager::Instance();
    StopIfLive(m_EffectInstanceID);
    m_EffectInstanceID = 0;
    if (id > 0) m_EffectInstanceID = effects.PlayEffect(id, m_actor.get(), effectPoint.Get(*this), isUseUIModelLayer);
    // The result is 0 in every case; the instance id is kept in the field.
    return 0;
}

int UIActorModel::PlayWeaponEffect(int id) {
    m_WeaponEffectID = id;
    OVEffectManager& effects = OVEffectManager::Instance();
    StopIfLive(m_WeaponEffectInstanceID);
    m_WeaponEffectInstanceID = 0;
    // No node is passed for this effect, unlike the two variants beside it.
    if (id > 0) m_WeaponEffectInstanceID = effects.PlayEffect(id, m_actor.get(), nullptr, true);
    return 0;
}

int UIActorModel::PlayLeftWeaponEffect(int id) {
    m_LeftWeaponEffectID = id;
    OVEffectManager& effects = OVEffectManager::Instance();
    StopIfLive(m_LeftWeaponEffectInstanceID);
    m_LeftWeaponEffectInstanceID = 0;
    // The point is null unless SetLeftWeaponPoint(true) has found its node.
    if (id > 0) m_LeftWeaponEffectInstanceID = effects.PlayEffect(id, m_actor.get(), m_leftWeaponPoint.Get(), true);
    return 0;
}

void UIActorModel::PlayMultiEffect(int id) {
    if (id <= 0 || MultiEffectMaxCount <= 0 || m_MultiEffectInstanceIDs.empty()) return;
    const int count = static_cast<int>(m_MultiEffectInstanceIDs.size());
    // Slots are reused in turn: with 3 slots an index of 3 wraps to 0, so the fourth effect
    // replaces the first. The second modulo also brings a negative index into range: -1 % 3 is -1,
    // plus 3 is 2.
    const int slot = ((multiEffectIndex % count) + count) % count;
    multiEffectIndex = slot;
    // A reference, so the new instance id lands in the slot whose old effect was just stopped.
    std::int32_t& live = m_MultiEffectInstanceIDs[static_cast<std::size_t>(slot)];
    StopIfLive(live);
    live = OVEffectManager::Instance().PlayEffect(id, m_actor.get(), effectPoint.Get(*this), true);
    multiEffectIndex = slot + 1;
}

void UIActorModel::StopMultiEffect() {
    if (MultiEffectMaxCount > 0)
        for (std::int32_t& live : m_MultiEffectInstanceIDs) {
            StopIfLive(live);
            live = 0;
        }
    // The next effect begins at the first slot again.
    multiEffectIndex = 0;
}

// ---------------------------------------------------------------- pose

void UIActorModel::SetActorScale(float scale) {
    ActorScale = scale;
    if (!m_actor) return;
    // With a mount the scale goes to the mount alone. An actor without one keeps its present size
    // for a scale of 0 or less, although the value is stored.
    if (engine::GameObject* mount = m_actor->ActorMountObject.Get()) {
        mount->GetTransform()->SetLocalScale({scale, scale, scale});
    } else if (engine::GameObject* go = m_actor->ActorObject.Get(); go && ActorScale > 0) {
        go->GetTransform()->SetLocalScale({scale, scale, scale});
    }
}

void UIActorModel::SetActorOffset(const engine::Vector3& offset) {
    // Stored even without an actor object, for OnObjectLoaded to apply.
    PosOffset = offset;
    if (engine::GameObject* go = ActorObject()) go->GetTransform()->SetLocalPosition(offset);
}

void UIActorModel::SetActorRotation(const engine::Vector3& rotation) {
    m_Ratation = rotation;
    if (engine::GameObject* go = ActorObject()) go->GetTransform()->SetLocalEulerAngles(rotation);
}

void UIActorModel::ResetActorRotation() {
    // m_Ratation is not touched, so the next model to arrive takes the stored rotation again.
    if (engine::GameObject* go = ActorObject()) go->GetTransform()->SetLocalEulerAngles(kFacing);
}

void UIActorModel::SetActorPointRotation(float x, float y, float z) {
    if (engine::Transform* point = actorPoint.Get(*this)) point->SetLocalEulerAngles({x, y, z});
}

void UIActorModel::SetMountOffset(float x, float y, float z) {
    // Kept for OnObjectMount, since the mount may arrive after this call.
    m_mountOffset = {x, y, z};
    if (engine::GameObject* mount = ActorMountObject()) mount->GetTransform()->SetLocalPosition(m_mountOffset);
}

void UIActorModel::SetMountRotation(float x, float y, float z) {
    m_mountRotation = {x, y, z};
    if (engine::GameObject* mount = ActorMountObject()) mount->GetTransform()->SetLocalEulerAngles(m_mountRotation);
}

void UIActorModel::ExchangeParent(UIActorModel* other) {
    engine::GameObject* mine = ActorObject();
    engine::GameObject* theirs = other ? other->ActorObject() : nullptr;
    // Both actors must be there; otherwise neither moves.
    if (!mine || !theirs) return;
    engine::Transform* myPoint = actorPoint.Get(*this);
    engine::Transform* theirPoint = other->actorPoint.Get(*other);
    engine::Transform* m = mine->GetTransform();
    engine::Transform* o = theirs->GetTransform();
    // Both decisions are taken before either object moves.
    const bool mineHere = m->parent() == myPoint;
    const bool theirsHere = o->parent() == myPoint;
    // Each object goes to the point it is not on now, so a second exchange brings both back.
    m->SetParent(mineHere ? theirPoint : myPoint, false);
    o->SetParent(theirsHere ? theirPoint : myPoint, false);
    // Each actor keeps the scale and offset of its own widget, whichever point it now hangs on.
    SetActorScale(ActorScale);
    SetActorOffset(PosOffset);
    other->SetActorScale(other->ActorScale);
    other->SetActorOffset(other->PosOffset);
}

// ---------------------------------------------------------------- mount

void UIActorModel::Mount(MountCall call) {
    if (!m_actor) return;
    // From here on IsAllObjectLoaded also waits for the mount object.
    hasMount = true;
    m_actor->Mount(call.mount, call.point, call.action, call.runAction, call.specialAction, 1, false, 0);
    if (m_actor->ActorAnimation && !call.action.empty())
        m_actor->ActorAnimation->PlayMountAnimation(call.action, Priority::High, engine::WrapMode::Loop);
}

void UIActorModel::OnObjectMount(OVActor* actor) {
    engine::GameObject* mount = actor ? actor->ActorMountObject.Get() : nullptr;
    engine::Transform* point = actorPoint.Get(*this);
    if (mount && point) {
        engine::Transform* t = mount->GetTransform();
        t->SetParent(point, true);
        t->SetLocalPosition(m_mountOffset);
        t->SetLocalEulerAngles(m_mountRotation);
        // The mount carries the preview scale and the actor returns to 1, so that the scale is not
        // applied twice to an actor below the mount.
        t->SetLocalScale({ActorScale, ActorScale, ActorScale});
        if (engine::GameObject* go = actor->ActorObject.Get()) go->GetTransform()->SetLocalScale({1, 1, 1});
        if (actor->ActorAnimation && !actor->MountAction.empty())
            actor->ActorAnimation->PlayMountAnimation(actor->MountAction, Priority::High, engine::WrapMode::Loop);
    }
    // Also reached when there is no mount or point, so a subclass frames the actor anew in either
    // case.
    OnObjectLoadedEvent();
}

void UIActorModel::UnMount() {
    if (!m_actor) return;
    hasMount = false;
    m_actor->UnMount();
    engine::GameObject* go = m_actor->ActorObject.Get();
    engine::Transform* point = actorPoint.Get(*this);
    if (go && point) {
        engine::Transform* t = go->GetTransform();
        t->SetParent(point, true);
        t->SetLocalEulerAngles(kFacing);
        t->SetLocalPosition({0, 0, 0});
        // The reverse of OnObjectMount: with the mount gone, the actor carries the preview scale
        // itself again.
        t->SetLocalScale({ActorScale, ActorScale, ActorScale});
    }
    OnObjectLoadedEvent();
}

// ---------------------------------------------------------------- backdrops and the left weapon

engine::GameObject* UIActorModel::InstantiateModel(const AssetObject& obj, const std::string& name, AssetType type) {
    // Anything that is not a GameObject becomes null and is logged; the callers test the result
    // before they use it.
    auto* go = dynamic_cast<engine::GameObject*>(
        OVObjectNameManager::Instantiate(name, obj.get(), {0, 0, 0}, engine::Quaternion::Identity(), type));
    if (!go) OVLogManager::Instance().LogError("Instantiate Model {0} failed!", name);
    return go;
}

void UIActorModel::PlaceBackdrop(engine::GameObject* go) {
    engine::Object::DontDestroyOnLoad(go);
    engine::Transform* t = go->GetTransform();
    // The callers have checked that SceneNode() exists. SetParent keeps the world placement here,
    // so the local values are set after it, not before.
    t->SetParent(SceneNode(), true);
    t->SetLocalScale({1, 1, 1});
    t->SetLocalEulerAngles({0, 0, 0});
    t->SetLocalPosition({0, 0, 0});
}

void UIActorModel::TargetShadowProjector(engine::GameObject* backdrop) {
    engine::GameObject* go = ActorObject();
    // Backdrop and actor may arrive in either order; without an actor there is nothing to aim at
    // yet.
    if (!backdrop || !go) return;
    if (auto* projector = backdrop->GetComponentInChildren<ShadowProjector>(true))
        projector->Target = engine::Ref<engine::Transform>(go->GetTransform());
}

void UIActorModel::SetSceneModel(const std::string& modelPath) {
    // The path is stored at the request, so repeating it during the load or afterwards starts
    // nothing new.
    if (modelPath == m_scenePath || !SceneNode()) return;
    m_scenePath = modelPath;
    OVAssetsManager& assets = OVAssetsManager::Instance();
    // The replaced request is detached, so its backdrop cannot arrive late and take the place of
    // the newer one.
    if (m_LoadSceneTaskId != 0) assets.RemoveLoad(m_LoadSceneTaskId, m_OnSceneLoaded, {}, {});
    m_LoadSceneTaskId = 0;
    m_LoadSceneTaskId = assets.LoadModelQueue(modelPath, m_OnSceneLoaded, AssetType::Actor, {});
}

void UIActorModel::OnSceneLoadedAsset(const AssetObject& obj, const std::string& name, AssetType type) {
    m_LoadSceneTaskId = 0;
    if (!obj) OVLogManager::Instance().LogError("Load Model {0} failed!", m_scenePath);
    // The old backdrop goes before the new result is used, so a failed load leaves the scene node
    // without one.
    if (engine::GameObject* old = m_sceneObj.Get()) OVObjectNameManager::Destroy(old);
    m_sceneObj.Reset();
    if (!obj || !SceneNode()) return;
    engine::GameObject* go = InstantiateModel(obj, name, type);
    if (!go) return;
    m_sceneObj = engine::Ref<engine::GameObject>(go);
    PlaceBackdrop(go);
    TargetShadowProjector(go);
    OnObjectLoadedEvent();
    // Comes after PlaceBackdrop, so UIActor hangs its scene camera into a backdrop that is already
    // in position.
    OnSceneLoaded(go);
}

void UIActorModel::SetMultiSceneModel(const std::string& modelPath, bool isShow) {
    if (!SceneNode()) return;
    // A backdrop that already exists is only switched, without a load. When it is to be shown, the
    // others are hidden first, because they all stand at the same place.
    if (auto it = m_dicSceneObj.find(modelPath); it != m_dicSceneObj.end() && it->second) {
        if (isShow)
            for (auto& [path, backdrop] : m_dicSceneObj)
                if (engine::GameObject* go = backdrop.Get()) go->SetActive(false);
        it->second->SetActive(isShow);
        m_dicSceneState[modelPath] = isShow;
        return;
    }
    OVAssetsManager& assets = OVAssetsManager::Instance();
    if (auto task = m_dicSceneLoadInstance.find(modelPath); task != m_dicSceneLoadInstance.end() && task->second != 0)
        assets.RemoveLoad(task->second, m_OnMultiSceneLoaded, {}, {});
    m_dicSceneObj[modelPath].Reset();
    // Written before the load starts, because OnMultiSceneLoaded reads this wish and may run
    // inside the call.
    m_dicSceneState[modelPath] = isShow;
    m_dicSceneLoadInstance[modelPath] = 0;
    const std::uint32_t task = assets.LoadModelQueue(modelPath, m_OnMultiSceneLoaded, AssetType::Actor, {});
    // A load answered inside the call has already run its callback.
    if (task != 0) m_dicSceneLoadInstance[modelPath] = task;
}

void UIActorModel::OnMultiSceneLoaded(const AssetObject& obj, const std::string& name, AssetType type) {
    // The name handed back is the key into the three maps, so it has to equal the path given to
    // LoadModelQueue.
    m_dicSceneLoadInstance[name] = 0;
    if (!obj) OVLogManager::Instance().LogError("Load Model {0} failed!", name);
    if (auto it = m_dicSceneObj.find(name); it != m_dicSceneObj.end()) {
        if (engine::GameObject* old = it->second.Get()) OVObjectNameManager::Destroy(old);
        it->second.Reset();
    }
    if (!obj || !SceneNode()) return;
    engine::GameObject* go = InstantiateModel(obj, name, type);
    if (!go) return;
    m_dicSceneObj[name] = engine::Ref<engine::GameObject>(go);
    PlaceBackdrop(go);
    TargetShadowProjector(go);
    // The wish left by SetMultiSceneModel decides: a backdrop loaded with isShow false is created
    // but stays hidden until a later call shows it.
    const bool wanted = m_dicSceneState[name];
    if (wanted)
        for (auto& [path, backdrop] : m_dicSceneObj) {
            if (path == name) continue;
            if (engine::GameObject* other = backdrop.Get()) {
                other->SetActive(false);
                // Keeps multiSceneWanted in step with the backdrop just hidden.
                m_dicSceneState[path] = false;
            }
        }
    go->SetActive(wanted);
    OnObjectLoadedEvent();
}

void UIActorModel::SetLeftWeaponPoint(bool bHasPoint) {
    // The point is searched anew on each call; with false, or when the node is missing, it stays
    // empty.
    m_leftWeaponPoint.Reset();
    if (bHasPoint)
        if (engine::Transform* point = GetTransform()->Find("camera/leftweapon_point"))
            m_leftWeaponPoint = engine::Ref<engine::Transform>(point);
}

void UIActorModel::SetLeftWeaponModel(const std::string& modelPath) {
    // SetLeftWeaponPoint(true) has to come first: without a point the request is dropped, not kept
    // for later.
    if (modelPath.empty() || !m_leftWeaponPoint) return;
    OVAssetsManager& assets = OVAssetsManager::Instance();
    if (m_loadLeftWeaponTaskId != 0) assets.RemoveLoad(m_loadLeftWeaponTaskId, m_OnLeftWeaponLoaded, {}, {});
    m_loadLeftWeaponTaskId = 0;
    m_loadLeftWeaponTaskId = assets.LoadModelQueue(modelPath, m_OnLeftWeaponLoaded, AssetType::Actor, {});
}

void UIActorModel::OnLeftWeaponLoaded(const AssetObject& obj, const std::string& name, AssetType type) {
    m_loadLeftWeaponTaskId = 0;
    if (!obj) OVLogManager::Instance().LogError("Load Model {0} failed!", name);
    // The previous weapon is removed even when the new model has failed to load.
    if (engine::GameObject* old = m_leftWeaponObj.Get()) OVObjectNameManager::Destroy(old);
    m_leftWeaponObj.Reset();
    engine::Transform* point = m_leftWeaponPoint.Get();
    // The point may have been cleared while the model was loading; no weapon is created then.
    if (!obj || !point) return;
    engine::GameObject* go = InstantiateModel(obj, name, type);
    if (!go) return;
    m_leftWeaponObj = engine::Ref<engine::GameObject>(go);
    engine::Object::DontDestroyOnLoad(go);
    OVActor::RefreshUIModelObject(go);
    engine::Transform* t = go->GetTransform();
    t->SetParent(point, true);
    // Scale and offset are read once here; SetActorScale and SetActorOffset do not reach the
    // weapon afterwards.
    t->SetLocalScale({ActorScale, ActorScale, ActorScale});
    t->SetLocalEulerAngles(kFacing);
    t->SetLocalPosition(PosOffset);
}

// ---------------------------------------------------------------- registration

void UIActorModel::RegisterType() { ModelFields<UIActorModel>().Register(TypeName); }
