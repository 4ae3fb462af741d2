#pragma once
// A one-slot cache of a 2D-character model loaded ahead of time: the model waits hidden (layer
// 18, kept across scene changes) until a 2D-character preview asks for the same path and takes
// it over. Asking empties the slot even before the model has arrived; what arrives then stays in
// the slot, without a path, until the next cache or release. Lives for the whole run.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "resources/AssetTypes.h"

class OVLive2DManager {
public:
    static OVLive2DManager& Instance();

    // Loads the model of that path into the slot (nothing when it is the cached path already).
    void CacheModel(const std::string& path);
    // The cached model of that path, handed over to the caller (who owns it from then on); null
    // for another path or a model still loading. The slot is empty afterwards either way.
    engine::GameObject* GetCachedModel(const std::string& path);
    // The cached model is destroyed and a pending load forgotten.
    void ReleaseModel();

    const std::optional<std::string>& cachedPath() const { return m_ModelPath; }
    engine::GameObject* cachedModel() const { return m_Model.Get(); }
    std::uint32_t loadTaskId() const { return m_LoadTaskId; }

private:
    OVLive2DManager();
    void OnLoaded(const AssetObject& obj, const std::string& name, AssetType type);

    std::optional<std::string> m_ModelPath;
    std::uint32_t m_LoadTaskId = 0;
    engine::Ref<engine::GameObject> m_Model;
    LoadAction m_OnLoaded;
};
