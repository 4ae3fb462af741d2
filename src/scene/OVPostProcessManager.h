#pragma once
// Full-screen post-processing of the world cameras and of the UI preview cameras.
//
// One global volume (the object "GlobalPostProcess", on layer 15) carries the world's bloom,
// depth of field and ambient occlusion; each world camera (the rig's, the pub's, the cutscene's,
// and the creation and cutscene cameras their owners hand in) gets a post-processing layer that
// looks at layer 15 (mask 0x8000) from its own transform, enabled exactly while the global volume
// is. Each UI preview camera borrows a small volume object "UIPostProcess" from a pool and gets a
// layer that looks at layer 5 (mask 32).
//
// Everything comes from three bundles requested on the first switch-on: the resources every
// layer is initialised with, then the global volume's template and the UI volume's template. The
// manager is prepared once all three are there; every arrival after that applies the current
// switch. A switch-off followed by 5 s without another switch releases everything (the effect
// toggles keep their values). While on, the frame step drives the depth of field from the camera
// rig's parameter.
//
// The world's cameras, the cutscene and the pub are reached through OVWorld::Camera().

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/PostProcessVolume.h"
#include "resources/AssetTypes.h"

namespace engine {
class Camera;
class GameObject;
}  // namespace engine

class OVPostProcessManager {
public:
    static constexpr float CacheTime = 5;
    static constexpr const char* PostProcessVolumeName = "GlobalPostProcess";
    static constexpr const char* UIPostProcessVolumeName = "UIPostProcess";
    static constexpr float ReleaseResourceTime = 5;
    static constexpr float MaxFocus = 8, MinFocus = 3;
    static constexpr float MaxAperture = 2.7f, MinAperture = 2;
    static constexpr float MaxFocalLength = 53, MinFocalLength = 40;

    static constexpr const char* DefaultResourceBundle = "miscellaneous/defaultpostprocessresources.bundle";
    static constexpr const char* GlobalVolumeBundle = "miscellaneous/postprocess.bundle";
    static constexpr const char* UIVolumeBundle = "miscellaneous/uipostprocess.bundle";
    // Everlasting + Immediate + ForceUnload.
    static constexpr std::uint32_t KeptLoadType = 289;
    static constexpr int WorldVolumeMask = 0x8000;
    static constexpr int UIVolumeMask = 32;

    class UIPostProcessGameObject {
    public:
        engine::Ref<engine::GameObject> gameObject;
        bool used = false;
        float idleStartTime = 0;
    };

    static OVPostProcessManager& Instance();

    // ---- switches (the scripts)
    void SetPostProcessOpen(bool open);
    void SetBloomOpen(bool open);
    void SetDOFOpen(bool open);
    void SetAOOpen(bool open);
    void SetUIBloomOpen(bool open);
    void SetHDROpen(bool open);
    void SetMSAAOpen(bool open);

    // ---- cameras
    void ApplySceneCamera(engine::Camera* camera);
    void ApplyUIActorCamera(engine::Camera* camera);
    void SetUICameraPostProcess(engine::Camera* camera, bool allowHDR, bool allowMSAA, bool openUIBloom);
    void collectUIActorCamera(engine::Camera* camera);

    // ---- the UI volume pool
    // A volume object lent to a preview (reused or made from the template); null without a template.
    engine::GameObject* GetUIPostProcessObject();
    void PutUIPostProcessObject(engine::GameObject* obj);

    // The post-processing step of the main loop.
    void Update();
    void Release();

    bool _IsPrepared() const;
    bool IsInited() const { return m_Inited; }
    bool IsPostProcessOpen() const { return m_OpenPostProcess; }
    bool IsBloomOpen() const { return m_OpenBloom; }
    bool IsDOFOpen() const { return m_OpenDOF; }
    bool IsAOOpen() const { return m_OpenAO; }
    bool IsUIBloomOpen() const { return m_OpenUIBloom; }
    bool IsHDROpen() const { return m_OpenHDR; }
    bool IsMSAAOpen() const { return m_OpenMSAA; }
    engine::GameObject* GlobalObject() const { return m_GlobalObject.Get(); }
    engine::PostProcessVolume* GlobalVolume() const { return m_GlobalVolume.Get(); }
    const std::vector<UIPostProcessGameObject>& UIObjects() const { return m_UIObjects; }

    // A fresh manager (tests): releases first, then every field back to its start value.
    void ResetForTests();

private:
    OVPostProcessManager() = default;

    void Init();
    void OnDefaultResourceLoaded(const AssetObject& obj);
    void OnGlobalLoaded(const AssetObject& obj, const std::string& name, AssetType assetType);
    void OnUILoaded(const AssetObject& obj);
    void ApplyIfPrepared();
    void ApplyWorldCameras();
    // HDR and anti-aliasing of the world cameras and of the lent UI volumes' cameras.
    void ApplyCameraToggles();
    void SetUIBloomOpen(UIPostProcessGameObject& entry, bool open);
    template <class T>
    void SetSetttingsOpen(std::optional<T> engine::PostProcessProfile::*settings, bool open);
    static void RemoveLayer(engine::Camera* camera);

    std::uint32_t m_UILoadTaskId = 0;
    std::shared_ptr<engine::Object> m_UIPrefab;
    std::vector<UIPostProcessGameObject> m_UIObjects;
    std::uint32_t m_DefaultResourceLoadTaskId = 0;
    std::shared_ptr<engine::PostProcessResources> m_DefaultResource;
    std::uint32_t m_GlobalTaskId = 0;
    engine::Ref<engine::GameObject> m_GlobalObject;
    engine::Ref<engine::PostProcessVolume> m_GlobalVolume;
    bool m_Inited = false;
    bool m_OpenPostProcess = false;
    float m_ChangeOpenPostProcessTime = 0;
    bool m_OpenUIBloom = true;
    bool m_OpenBloom = true;
    bool m_OpenDOF = true;
    bool m_OpenAO = true;
    bool m_OpenHDR = true;
    bool m_OpenMSAA = true;

    // The callbacks handed to the loads, kept so that Release can detach exactly these.
    LoadMultiAction m_OnDefaultResource;
    LoadMultiAction m_OnGlobal;
    LoadMultiAction m_OnUI;
};
