#pragma once
// The camera-rendered actor preview: an actor preview (UIActorModel) with a private camera
// below the widget that draws the preview layer (12) into a render texture lent by the UI
// manager and shown in the widget's raw image. The camera is disabled and rendered by hand once
// a frame with fog off, unless it works as a scene camera inside a loaded backdrop (then it
// renders itself and fog stays off while the widget is enabled). Every preview started takes
// the next camera depth slot (0, 100, 200, ... wrapping to 0 past MaxCamerPosZ), so that
// previews never see each other's actors. A drag turns the actor (or its mount) one degree per
// pixel against the drag; auto-rotation pauses meanwhile. Camera clips come from
// "animation/{0}.bundle". The texture goes back to the UI manager on disable and on destroy,
// exactly once.

#include <cstdint>
#include <string>

#include "engine/render/Camera.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "ui/widgets/UIActorModel.h"
#include "ui/widgets/UIGraphicLevel.h"

class UIActor : public UIActorModel,
                public engine::IBeginDragHandler,
                public engine::IDragHandler,
                public engine::IEndDragHandler {
public:
    static constexpr const char* TypeName = "UIActor";
    UIActor();
    ~UIActor() override;

    // ---- designer-set fields ----
    bool UseSceneCamera = false;
    bool m_SceneCameraReady = false;
    std::string m_SceneCameraAnim;
    bool KeepAspectRatio = true;
    bool selfAddLayer = false;
    bool isBackground = false;
    bool isNoAttachCamera = false;
    bool DontActiveImageOnLoaded = false;
    static std::int32_t m_cameraPosZ;
    std::int32_t MaxCamerPosZ = 9999;
    engine::ObjectPathRef<engine::RawImage> rawImage;
    engine::ObjectPathRef<engine::Camera> m_camera;
    bool ResetUIActor = false;
    bool canRotate = false;
    static EUIGraphicLevel SystemGraphicLevel;
    EUIGraphicLevel SelfGraphicLevel = EUIGraphicLevel::Level_Low;
    bool AutoOffsetCameraX = true;
    bool m_haveFog = false;
    float factorInCamera = 1.7f;
    std::uint32_t m_LoadCameraAnimTaskID = 0;
    std::string m_CameraAnimName;

    bool IsLowGraphicLevel() const { return !uigraphic::IsOn(SystemGraphicLevel, SelfGraphicLevel); }
    engine::Camera* camera() const { return m_camera.Get(*this); }
    engine::RawImage* image() const { return rawImage.Get(*this); }
    // The depth slots start again from 0 (tests: the counter is shared by the whole run).
    static void ResetCameraSlotsForTests() { m_cameraPosZ = 0; }

    // ---- engine steps ----
    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

    // ---- the camera operations ----
    void OnSceneLoaded(engine::GameObject* node) override;
    void SetAutoRotationSpeed(float speed) override;
    void OnObjectLoadedEvent() override;
    void SetRaycastTarget(bool isRaycast) override;
    void SetCameraParam(const engine::Vector3& position, const engine::Vector3& rotation, int fieldOfView) override;
    void SetCameraParam(const engine::Vector3& position, const engine::Vector3& rotation, int fieldOfView,
                        float nearClipPlane, float farClipPlane) override;
    void SetActorPointParam(const engine::Vector3& pointPosition, const engine::Vector3& pointRotation) override;
    void PlayCameraAnim(const std::string& name) override;
    void SetPostProcess(bool allowHDR, bool allowMSAA, bool openUIBloom) override;

    void OnBeginDrag(engine::PointerEventData& eventData) override;
    void OnDrag(engine::PointerEventData& eventData) override;
    void OnEndDrag(engine::PointerEventData& eventData) override;

    static void RegisterType();

private:
    void StartSetUp();
    void SetCameraTargetTexture();
    void ReturnTexture();
    void OnCameraClipLoaded(const AssetObject& obj, const std::string& name, AssetType type);
    void PlayClip(const std::string& name);
    // The mount, else the actor.
    engine::GameObject* TurnTarget() const;

    bool m_Broken = false;  // created without camera or raw image: it only waits to go
    bool m_Released = false;
    engine::Ref<engine::RectTransform> rectTrans;
    LoadAction m_OnCameraClipLoaded;
};
