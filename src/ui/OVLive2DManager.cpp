/*
 * Holds one model loaded ahead of need, tracked by a path, a load task number and an object
 * reference. CacheModel empties the slot and starts a load, OnLoaded later fills it with a hidden
 * instance, and GetCachedModel hands that instance out.
 */
#include "ui/OVLive2DManager.h"

#include "core/OVGlobal.h"
#include "core/OVLogManager.h"
#include "engine/core/Object.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVObjectNameManager.h"

namespace {
constexpr std::int32_t kHiddenLayer = 18;
}  // namespace

OVLive2DManager& OVLive2DManager::Instance() {
    static OVLive2DManager s_instance;
    return s_instance;
}

OVLive2DManager::OVLive2DManager() {
    // Built once and kept, so that the very callback given to LoadLive2D can be given to
    // RemoveLoad again when a load is dropped.
    m_OnLoaded = LoadAction([this](const AssetObject& obj, const std::string& name, AssetType type) {
        OnLoaded(obj, name, type);
    });
}

void OVLive2DManager::CacheModel(const std::string& path) {
    if (m_ModelPath && *m_ModelPath == path) return;
    // Has to come before the path is stored, because ReleaseModel resets the path too.
    ReleaseModel();
    m_ModelPath = path;
    m_LoadTaskId = OVAssetsManager::Instance().LoadLive2D(path, m_OnLoaded, AssetType::Live2D);
}

void OVLive2DManager::OnLoaded(const AssetObject& obj, const std::string& name, AssetType type) {
    // Zero means no load is pending, which keeps ReleaseModel from removing one that has finished.
    m_LoadTaskId = 0;
    if (!obj) {
        OVLogManager::Instance().LogError("Load Model {0} failed!", name);
        return;
    }
    auto* go = dynamic_cast<engine::GameObject*>(OVObjectNameManager::Instantiate(name, obj.get(), type));
    if (!go) {
        OVLogManager::Instance().LogError("Instantiate Model {0} failed!", name);
        return;
    }
    // Only one load runs at a time; a model still here from an emptied slot goes first.
    if (engine::GameObject* old = m_Model.Get(); old && old != go) OVObjectNameManager::Destroy(old);
    m_Model = engine::Ref<engine::GameObject>(go);
    OVGlobal::SetToLayer(go, kHiddenLayer);
    engine::Object::DontDestroyOnLoad(go);
}

// Another path leaves the slot untouched. A matching path empties it but keeps the task number, so
// a load still running can be dropped later by ReleaseModel.
engine::GameObject* OVLive2DManager::GetCachedModel(const std::string& path) {
    if (!m_ModelPath || *m_ModelPath != path) return nullptr;
    engine::GameObject* model = m_Model.Get();
    m_Model.Reset();
    m_ModelPath.reset();
    return model;
}

void OVLive2DManager::ReleaseModel() {
    if (engine::GameObject* model = m_Model.Get()) {
        model->GetTransform()->SetParent(nullptr, true);
        OVObjectNameManager::Destroy(model);
    }
    m_Model.Reset();
    m_ModelPath.reset();
    if (m_LoadTaskId != 0) OVAssetsManager::Instance().RemoveLoad(m_LoadTaskId, m_OnLoaded, {}, {});
    m_LoadTaskId = 0;
}
