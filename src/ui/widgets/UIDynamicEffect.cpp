/*
 * Takes an effect path from request to asset load to an instance under this node. Start, SetEffect
 * and OnEnable all go through TryLoadObject, which acts only while m_NeedLoad is raised; the
 * loader answers through OnLoaded, which puts the instance in place. m_LoadTaskId names the load
 * to cancel, and zero means there is none.
 */
#include "ui/widgets/UIDynamicEffect.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVObjectNameManager.h"

UIDynamicEffect::~UIDynamicEffect() {
    // The callback captures this object, so a pending load must be withdrawn before the object is
    // gone.
    if (m_LoadTaskId != 0) OVAssetsManager::Instance().RemoveLoad(m_LoadTaskId, m_OnLoaded, {}, {});
}

void UIDynamicEffect::Start() {
    // The designer's path is loaded only if SetEffect has not already taken another one.
    if (m_UseDefaultModelPath && !EffectPath.empty()) m_NeedLoad = true;
    TryLoadObject();
    m_UseDefaultModelPath = false;
}

void UIDynamicEffect::SetEffect(const std::string& path) {
    if (path.empty()) return;
    m_UseDefaultModelPath = false;
    Release();
    // Stored after Release, which clears EffectPath.
    EffectPath = path;
    m_NeedLoad = true;
    TryLoadObject();
}

void UIDynamicEffect::TryLoadObject() {
    if (!m_NeedLoad || !GetGameObject()->ActiveSelf() || !IsEnabled()) return;
    // Built once and kept, because cancelling hands the same action to RemoveLoad.
    if (!m_OnLoaded)
        m_OnLoaded = LoadAction(
            [this](const AssetObject& obj, const std::string& name, AssetType type) { OnLoaded(obj, name, type); });
    // Lowered so that enabling again does not repeat the load.
    m_NeedLoad = false;
    m_LoadTaskId = OVAssetsManager::Instance().LoadUI(EffectPath, m_OnLoaded, AssetType::UI, {});
}

void UIDynamicEffect::OnLoaded(const AssetObject& obj, const std::string& name, AssetType type) {
    m_LoadTaskId = 0;
    if (!obj) return;
    engine::Object* copy = OVObjectNameManager::Instantiate(name, obj.get(), type);
    auto* go = dynamic_cast<engine::GameObject*>(copy);
    if (!go) return;
    // The old instance goes only once a usable new one exists; an answer without one leaves it in
    // place.
    if (engine::GameObject* old = m_object.Get()) OVObjectNameManager::Destroy(old);
    m_object = engine::Ref<engine::GameObject>(go);
    engine::Transform* t = go->GetTransform();
    t->SetParent(GetTransform(), false);
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalScale({1, 1, 1});
    t->SetLocalRotation(engine::Quaternion::Identity());
}

void UIDynamicEffect::Release() {
    if (engine::GameObject* go = m_object.Get()) {
        // Detaching takes the effect out of this node's children at once, whenever the destruction
        // itself takes place.
        go->GetTransform()->SetParent(nullptr, false);
        OVObjectNameManager::Destroy(go);
    }
    m_object.Reset();
    EffectPath.clear();
    if (m_LoadTaskId != 0) OVAssetsManager::Instance().RemoveLoad(m_LoadTaskId, m_OnLoaded, {}, {});
    m_LoadTaskId = 0;
}
