#pragma once
// Loads a UI effect template under its node and keeps the one instance. A load asked while the
// node is inactive or the component disabled waits until it is enabled again. A load answered
// without an asset parents nothing.

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "resources/AssetTypes.h"

namespace engine {
class GameObject;
}

class UIDynamicEffect : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIDynamicEffect";
    ~UIDynamicEffect() override;

    std::string EffectPath;
    bool m_UseDefaultModelPath = true;

    // Nothing for an empty path; else the current effect goes and the new one loads (now, or
    // once the node is active and the component enabled).
    void SetEffect(const std::string& path);
    // The effect object goes, the path is forgotten and a pending load is cancelled.
    void Release();

    engine::GameObject* effectObject() { return m_object.Get(); }
    std::uint32_t loadTaskId() const { return m_LoadTaskId; }
    bool needLoad() const { return m_NeedLoad; }

    void Start() override;
    void OnEnable() override { TryLoadObject(); }
    void OnDestroy() override { Release(); }

private:
    void TryLoadObject();
    void OnLoaded(const AssetObject& obj, const std::string& name, AssetType type);

    std::uint32_t m_LoadTaskId = 0;
    engine::Ref<engine::GameObject> m_object;
    bool m_NeedLoad = false;
    LoadAction m_OnLoaded;
};
