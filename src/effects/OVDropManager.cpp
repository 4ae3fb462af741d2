#include "effects/OVDropManager.h"

#include <cmath>
#include <vector>

#include "actors/OVActor.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "core/OVInternalConfig.h"
#include "effects/OVEffectManager.h"
#include "engine/animation/Animation.h"
#include "engine/assets/Material.h"
#include "engine/assets/Texture.h"
#include "engine/core/Time.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Transform.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVObjectNameManager.h"
#include "scene/OVAudioManager.h"
#include "scene/OVSceneManager.h"
#include "script/OVLuaScripteManager.h"
#include "ui/OVUIManager.h"
#include "voxel/OVVoxelFloorMap.h"
#include "voxel/OVVoxelManager.h"

using engine::Vector3;

namespace {
float Now() { return engine::Time::time(); }
}  // namespace

// ---------------------------------------------------------------- one drop

OVDrop::OVDrop() {
    m_OnModel = LoadAction([this](const AssetObject& o, const std::string& n, AssetType t) { OnModelLoaded(o, n, t); });
    m_OnTexture =
        LoadAction([this](const AssetObject& o, const std::string& n, AssetType t) { OnModelTextureLoaded(o, n, t); });
}

OVDrop::~OVDrop() {
    OVAssetsManager& assets = OVAssetsManager::Instance();
    if (m_TaskId != 0) assets.RemoveLoad(m_TaskId, m_OnModel, {}, {});
    if (m_TaskTextureId != 0) assets.RemoveLoad(m_TaskTextureId, m_OnTexture, {}, {});
}

Vector3 OVDrop::Pos() const {
    if (engine::GameObject* go = DropObject.Get()) return go->GetTransform()->position();
    return BirthPos;
}

void OVDrop::Create() {
    OVSceneManager& scene = OVSceneManager::Instance();
    // The heights are the scene manager's answers, "no height" included (no floor, off the map).
    CenterPos.y = scene.GetTerrainY(CenterPos.x, CenterPos.z);
    BirthPos.y = scene.GetTerrainY(BirthPos.x, BirthPos.z);
    if (scene.IsFloorLoaded()) {
        const OVVoxelFloorMap* floor = OVVoxelManager::Instance().curFloor();
        const bool safe = floor && floor->GetMapPosIsSafe(BirthPos.x, BirthPos.z);
        if (std::fabs(CenterPos.y - BirthPos.y) >= 2 || !safe) BirthPos = CenterPos;
    }
    BornTimeStamp = m_StateStartTime = Now();
    if (Quality < 1 || Quality > 6) Quality = 1;
    m_State = EDropState::Init;
    m_UIPosFixed = false;
    OVAssetsManager& assets = OVAssetsManager::Instance();
    // A cached load answers inside the call, so the task ids are cleared by the callbacks.
    if (ModelType == static_cast<std::int32_t>(EModelType::OnlyModel)) {
        m_RequestedModel = ModelFile;
        m_TaskId = assets.LoadAssets(ModelFile, m_OnModel, AssetType::Other);
    } else {
        m_RequestedModel = OVAssetsManager::DropModel[Quality - 1];
        m_TaskId = assets.LoadAssets(m_RequestedModel, m_OnModel, AssetType::Other);
        m_TaskTextureId = assets.LoadAssets(ModelFile, m_OnTexture, AssetType::Other);
    }
    if (DropObject) m_TaskId = 0;
}

void OVDrop::OnModelLoaded(const AssetObject& obj, const std::string& name, AssetType assetType) {
    m_TaskId = 0;
    auto* go = dynamic_cast<engine::GameObject*>(OVObjectNameManager::Instantiate(name, obj.get(), assetType));
    if (!go) return;
    if (engine::GameObject* old = DropObject.Get()) OVObjectNameManager::Destroy(old);
    DropObject = go;
    engine::Transform* t = go->GetTransform();
    t->SetLocalScale(t->localScale() * ModelScale);
    if (Now() - BornTimeStamp < Delay) go->SetActive(false);
    SetFxActive(false);
    t->SetPosition(BirthPos);
}

void OVDrop::OnModelTextureLoaded(const AssetObject& obj, const std::string&, AssetType) {
    m_TaskTextureId = 0;
    engine::GameObject* go = DropObject.Get();
    auto texture = std::dynamic_pointer_cast<engine::Texture>(obj);
    // A picture that comes before the box has nothing to go on.
    if (!go || !texture) return;
    engine::Transform* icon = go->GetTransform()->Find(IconObjectName);
    engine::MeshRenderer* renderer = icon ? icon->GetGameObject()->GetComponent<engine::MeshRenderer>() : nullptr;
    if (!renderer) return;
    if (std::shared_ptr<engine::Material> material = renderer->material()) material->SetTexture("_MainTex", texture);
}

void OVDrop::SetFxActive(bool active) {
    engine::GameObject* go = DropObject.Get();
    if (!go) return;
    if (engine::Transform* fx = go->GetTransform()->Find(FxObjectName)) fx->GetGameObject()->SetActive(active);
}

void OVDrop::PlayClip(const std::string& clip) {
    engine::GameObject* go = DropObject.Get();
    engine::Animation* anim = go ? go->GetComponent<engine::Animation>() : nullptr;
    if (!anim || clip.empty() || anim->IsPlaying(clip)) return;
    anim->Play(clip);
}

void OVDrop::SetState(EDropState state) {
    m_State = state;
    m_StateStartTime = Now();
}

void OVDrop::CallPicked() { OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVDropManager.onItemPicked", ID); }

void OVDrop::PlaceSound(std::int32_t id) const {
    if (id == 0) return;
    if (engine::GameObject* go = DropObject.Get())
        OVAudioManager::Instance().SetSoundPos(id, go->GetTransform()->position());
}

void OVDrop::Update() {
    if (m_State == EDropState::Picked) return;
    const float now = Now();
    const float t0 = now - BornTimeStamp;
    if (t0 > Delay && EffectId != 0 && !m_EffectPlayed) {
        m_EffectPlayed = true;
        OVEffectManager::Instance().PlayEffect(EffectId, 0, 0, 1, 0, BirthPos, false, 0, 0);
    }
    engine::GameObject* go = DropObject.Get();
    if (!go) return;
    const float minStay = OVInternalConfig::Instance().DropItemMinStayTime;
    switch (m_State) {
        case EDropState::Init:
            if (t0 > Delay) {
                if (!go->ActiveSelf()) go->SetActive(true);
                if (go->ActiveInHierarchy()) {
                    PlayClip(Vector3::Distance(CenterPos, BirthPos) <= 2 ? FlyOutAnim : FlySuperOutAnim);
                    SetState(EDropState::Born);
                    if (m_StartSoundID == 0)
                        m_StartSoundID =
                            OVAudioManager::Instance().PlaySound(StartSound, nullptr, false, false, false, 0, false);
                    PlaceSound(m_StartSoundID);
                    OVUIManager::Instance().ActiveTrace(ID);
                    SetFxActive(true);
                }
            }
            break;
        case EDropState::Born:
            if (now - m_StateStartTime > BornTime) {
                PlayClip(StayAnim);
                SetState(EDropState::Stay);
            }
            PlaceSound(m_StartSoundID);
            break;
        case EDropState::Stay: {
            bool fly = t0 > Life + Delay + minStay;
            if (!fly && t0 > minStay) {
                const Vector3 d = OVActorMain::Instance().Pos() - CenterPos;
                fly = d.sqrMagnitude() < FlyInDist * FlyInDist;
            }
            if (fly) {
                PlayClip(FlyInAnim);
                SetState(EDropState::FlyToActor);
                OVUIManager::Instance().RemoveTraceDrop(ID);
                SetFxActive(false);
            }
            break;
        }
        case EDropState::FlyToActor: {
            OVActor* owner = OVActorManager::Instance().FindActor(OwnerId);
            if (!owner) {
                SetState(EDropState::Picked);
                CallPicked();
                break;
            }
            const Vector3 g = owner->Pos() + Vector3{0, owner->Height * HeightParam, 0};
            const float s = now - m_StateStartTime;
            go->GetTransform()->SetPosition(s <= FlyLerpTime ? BirthPos + (g - BirthPos) * (s / FlyLerpTime) : g);
            // The pick-up sound plays for the owner. Before the scripts hear of the pick-up: their
            // callback may clear the drops, this one included, so nothing here runs after it.
            if (m_EndSoundID == 0)
                m_EndSoundID = OVAudioManager::Instance().PlaySound(EndSound, owner, false, false, false, 0, false);
            PlaceSound(m_EndSoundID);
            if (s > FlyPickTime) {
                SetState(EDropState::Picked);
                CallPicked();
            }
            break;
        }
        case EDropState::Picked:
            break;
    }
}

void OVDrop::Release(bool forcePickUp) {
    if (forcePickUp && m_State != EDropState::Picked) {
        m_State = EDropState::Picked;
        CallPicked();
    }
    if (engine::GameObject* go = DropObject.Get()) OVObjectNameManager::Destroy(go);
    DropObject = nullptr;
    OVAssetsManager& assets = OVAssetsManager::Instance();
    if (m_TaskId != 0) assets.RemoveLoad(m_TaskId, m_OnModel, {}, {});
    if (m_TaskTextureId != 0) assets.RemoveLoad(m_TaskTextureId, m_OnTexture, {}, {});
    m_TaskId = m_TaskTextureId = 0;
    OVUIManager::Instance().RemoveTraceDrop(ID);
    OVAudioManager& audio = OVAudioManager::Instance();
    if (m_StartSoundID != 0) audio.StopSound(m_StartSoundID);
    if (m_EndSoundID != 0) audio.StopSound(m_EndSoundID);
    m_StartSoundID = m_EndSoundID = 0;
    m_UIPosFixed = false;
}

// ---------------------------------------------------------------- the table

OVDropManager& OVDropManager::Instance() {
    static OVDropManager s_instance;
    return s_instance;
}

std::int32_t OVDropManager::AddDrop(std::uint32_t ownerId, std::int32_t modelType, const std::string& modelFile,
                                    float modelScale, std::int32_t quality, float centerX, float centerZ, float posX,
                                    float posZ, float delay, float life, const std::string& showNum,
                                    std::int32_t effectId, float effectScale, float heightParam, float flyInDist,
                                    const std::string& flyInAnim, const std::string& flyOutAnim,
                                    const std::string& flySuperOutAnim, const std::string& stayAnim) {
    auto drop = std::make_unique<OVDrop>();
    drop->ID = ++m_NextId;
    drop->OwnerId = ownerId;
    drop->ModelType = modelType;
    drop->ModelFile = modelFile;
    drop->ModelScale = modelScale;
    drop->Quality = quality;
    drop->CenterPos = {centerX, 0, centerZ};
    drop->BirthPos = {posX, 0, posZ};
    drop->Delay = delay;
    drop->Life = life;
    drop->ShowNum = showNum;
    drop->EffectId = effectId;
    drop->EffectScale = effectScale;
    drop->HeightParam = heightParam;
    drop->FlyInDist = flyInDist;
    drop->FlyInAnim = flyInAnim;
    drop->FlyOutAnim = flyOutAnim;
    drop->FlySuperOutAnim = flySuperOutAnim;
    drop->StayAnim = stayAnim;
    const std::int32_t id = drop->ID;
    OVDrop* raw = drop.get();
    m_Drops[id] = std::move(drop);
    // Registered first: a cached model answers inside, and the label may look the drop up.
    raw->Create();
    return id;
}

void OVDropManager::Update() {
    std::vector<std::int32_t> ids, picked;
    ids.reserve(m_Drops.size());
    for (auto& [id, drop] : m_Drops) ids.push_back(id);
    for (std::int32_t id : ids) {
        // Looked up again: a callback may have cleared or removed drops.
        OVDrop* drop = GetDrop(id);
        if (!drop) continue;
        if (drop->Picked())
            picked.push_back(id);
        else
            drop->Update();
    }
    for (std::int32_t id : picked) RemoveDrop(id);
}

void OVDropManager::ClearDrop(bool pickUp) {
    // Taken out first: scripts told of a pick-up may add drops (they stay) or clear again.
    auto drops = std::move(m_Drops);
    m_Drops.clear();
    for (auto& [id, drop] : drops) drop->Release(pickUp);
}

void OVDropManager::RemoveDrop(std::int32_t id) {
    auto it = m_Drops.find(id);
    if (it == m_Drops.end()) return;
    std::unique_ptr<OVDrop> drop = std::move(it->second);
    m_Drops.erase(it);
    drop->Release(false);
}

OVDrop* OVDropManager::GetDrop(std::int32_t id) const {
    auto it = m_Drops.find(id);
    return it == m_Drops.end() ? nullptr : it->second.get();
}

void OVDropManager::SetDropObject(std::int32_t id, engine::GameObject* obj) {
    OVDrop* drop = GetDrop(id);
    if (!drop) return;
    drop->DropObject = obj;
    OVUIManager::Instance().ActiveTrace(id);
}
