#include "effects/OVBulletManager.h"

#include "actors/OVActor.h"
#include "actors/OVActorLightManager.h"
#include "actors/OVActorManager.h"
#include "core/OVLogManager.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Transform.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVObjectNameManager.h"
#include "script/OVLuaHandleTable.h"
#include "script/OVLuaScripteManager.h"

using engine::Vector3;

namespace {
// Where a homing bullet flies to: the full actor's spine bone, else its position, else the light
// actor's position; false when neither kind of actor has the id.
bool HomingGoal(std::uint32_t id, Vector3* goal) {
    if (OVActor* actor = OVActorManager::Instance().FindActor(id)) {
        if (engine::GameObject* model = actor->ActorObject.Get()) {
            if (engine::Transform* spine = model->GetTransform()->Find("Bip01/Bip01 Pelvis/Bip01 Spine")) {
                *goal = spine->position();
                return true;
            }
        }
        *goal = actor->Pos();
        return true;
    }
    return OVActorLightManager::Instance().GetActorPos(id, *goal);
}
}  // namespace

OVBullet::OVBullet() {
    m_OnLoad = LoadAction([this](const AssetObject& o, const std::string& n, AssetType t) { OnLoadBullet(o, n, t); });
}

OVBullet::~OVBullet() {
    if (m_LoadTaskId != 0) OVAssetsManager::Instance().RemoveLoad(m_LoadTaskId, m_OnLoad, {}, {});
    if (m_luaHandle != 0) OVLuaHandleTable::Instance().Remove(m_luaHandle);
}

std::intptr_t OVBullet::GetLuaIntPtr() {
    if (m_luaHandle == 0) {
        // The manager or the pool owns the bullet; Reset and the destructor free the handle.
        std::shared_ptr<OVBullet> self(std::shared_ptr<void>(), this);
        m_luaHandle = OVLuaHandleTable::Instance().Add(self);
    }
    return m_luaHandle;
}

void OVBullet::Load() {
    OVEffectManager& effects = OVEffectManager::Instance();
    if (ForceLoadModel || effects.CurrentEffectCount() < effects.MaxSkillEffectCount) {
        NeedLoadModel = true;
    } else {
        if (engine::GameObject* old = BulletObject.Get()) OVObjectNameManager::Destroy(old);
        engine::GameObject* stand = engine::GameObject::Create("bullet");
        engine::Object::DontDestroyOnLoad(stand);
        stand->GetTransform()->SetPosition(Pos);
        BulletObject = stand;
        EffectBindingConfig = nullptr;
    }
    CanMove = false;
}

void OVBullet::Update() {
    if (NeedLoadModel && !ModelFile.empty()) {
        NeedLoadModel = false;
        // Set before the call: a cached model answers inside it.
        m_LoadTaskId =
            OVAssetsManager::Instance().LoadModelQueue(ModelFile + ".bundle", m_OnLoad, AssetType::Effect, {});
    }
    if (!CanMove) return;
    UpdateMove();
    if (engine::GameObject* go = BulletObject.Get()) go->GetTransform()->SetPosition(Pos);
}

void OVBullet::FaceDir() {
    engine::GameObject* go = BulletObject.Get();
    const Vector3 flat{Dir.x, 0, Dir.z};
    if (go && flat.sqrMagnitude() > 0) go->GetTransform()->SetRotation(engine::Quaternion::LookRotation(flat));
}

void OVBullet::UpdateMove() {
    const float s = engine::Time::deltaTime() * MoveSpeed;
    if (MoveType == 1) {
        Pos = Pos + Dir * s;
        return;
    }
    if (MoveType != 2 && MoveType != 3) return;
    Vector3 goal;
    if (!HomingGoal(TargetID, &goal)) {
        Pos = Pos + Dir * s;
        return;
    }
    const Vector3 d = goal - Pos;
    const float distance = d.magnitude();
    if (s >= distance || distance == 0) {
        // Arrived: the scripts decide; they are told again every frame until they remove it.
        Dir = d;
        OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVBulletManager.removeBullet", UniqueID);
        return;
    }
    Dir = d / distance;
    Pos = Pos + Dir * s;
    FaceDir();
}

void OVBullet::OnLoadBullet(const AssetObject& obj, const std::string& name, AssetType assetType) {
    m_LoadTaskId = 0;
    if (engine::GameObject* old = BulletObject.Get()) OVObjectNameManager::Destroy(old);
    BulletObject = nullptr;
    EffectBindingConfig = nullptr;
    engine::Object* made =
        OVObjectNameManager::Instantiate(name, obj.get(), Pos, engine::Quaternion::identity(), assetType);
    auto* go = dynamic_cast<engine::GameObject*>(made);
    if (!go) {
        OVLogManager::Instance().LogError("Instantiate Model {0} failed!", ModelFile);
        return;
    }
    engine::Object::DontDestroyOnLoad(go);
    BulletObject = go;
    EffectBindingConfig = go->GetComponent<OVEffectBindingConfig>();
    if (Scale > 0) go->GetTransform()->SetLocalScale({Scale, Scale, Scale});
    go->GetTransform()->SetPosition(Pos);
    FaceDir();
}

void OVBullet::Reset() {
    UniqueID = 0;
    NeedLoadModel = ForceLoadModel = CanMove = false;
    ModelFile.clear();
    Scale = 1;
    MoveType = 0;
    MoveSpeed = 0;
    Pos = {};
    Dir = {0, 0, 1};
    TargetID = 0;
    TargetPos = {};
    if (engine::GameObject* go = BulletObject.Get()) OVObjectNameManager::Destroy(go);
    BulletObject = nullptr;
    EffectBindingConfig = nullptr;
    if (m_LoadTaskId != 0) OVAssetsManager::Instance().RemoveLoad(m_LoadTaskId, m_OnLoad, {}, {});
    m_LoadTaskId = 0;
    if (m_luaHandle != 0) OVLuaHandleTable::Instance().Remove(m_luaHandle);
    m_luaHandle = 0;
}

OVBulletManager& OVBulletManager::Instance() {
    // Made first, so it outlives the manager: bullets free their handles when they go.
    (void)OVLuaHandleTable::Instance();
    static OVBulletManager s_instance;
    return s_instance;
}

OVBullet* OVBulletManager::AddBullet(std::uint32_t uniqueID) {
    if (m_Bullets.count(uniqueID)) {
        OVLogManager::Instance().LogError("AddBullet error : key {0} repeat", uniqueID);
        return nullptr;
    }
    std::unique_ptr<OVBullet> bullet = m_BulletsManager.GetObject();
    bullet->UniqueID = uniqueID;
    OVBullet* raw = bullet.get();
    m_Bullets[uniqueID] = std::move(bullet);
    return raw;
}

OVBullet* OVBulletManager::FindBullet(std::uint32_t uniqueID) const {
    auto it = m_Bullets.find(uniqueID);
    return it == m_Bullets.end() ? nullptr : it->second.get();
}

void OVBulletManager::RemoveBullet(std::uint32_t uniqueID) {
    auto it = m_Bullets.find(uniqueID);
    if (it == m_Bullets.end()) return;
    std::unique_ptr<OVBullet> bullet = std::move(it->second);
    m_Bullets.erase(it);
    bullet->Reset();
    // A bullet removed from inside its own step is pooled when the step is over.
    if (bullet.get() == m_Updating)
        m_Removed = std::move(bullet);
    else
        m_BulletsManager.PutObject(std::move(bullet));
}

void OVBulletManager::RemoveAll() {
    std::vector<std::uint32_t> ids;
    for (auto& [id, bullet] : m_Bullets) ids.push_back(id);
    for (std::uint32_t id : ids) RemoveBullet(id);
}

void OVBulletManager::Update() {
    std::vector<std::uint32_t> ids;
    ids.reserve(m_Bullets.size());
    for (auto& [id, bullet] : m_Bullets) ids.push_back(id);
    for (std::uint32_t id : ids) {
        // Looked up again: an earlier bullet's callback may have removed or replaced this one.
        OVBullet* bullet = FindBullet(id);
        if (!bullet) continue;
        m_Updating = bullet;
        bullet->Update();
        m_Updating = nullptr;
        if (m_Removed) m_BulletsManager.PutObject(std::move(m_Removed));
    }
}
