#pragma once
// The 2D-character preview: a layered-character model (a template whose own components belong
// to the platform's 2D runtime; they travel as inert components) placed in front of an
// orthographic camera on layer 23 that draws it into a square texture lent by the UI manager,
// shown in the widget's raw image. A widget without a camera of its own gets a "LiveCamera" root
// of its own, each one created 1 lower in z than the last. The designer's model is loaded on
// the first frame unless a script set one first; a model cached ahead by OVLive2DManager is
// taken over. Disabling keeps the model and returns the texture; destroying removes model,
// texture and camera.

#include <cstdint>
#include <string>

#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/ui/RawImage.h"
#include "resources/AssetTypes.h"
#include "ui/widgets/UIGraphicLevel.h"

class UILive2D : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UILive2D";
    UILive2D();
    ~UILive2D() override;

    static engine::Vector3 DefaultOffset;
    static engine::Vector3 LiveCameraPos;
    engine::Vector3 BaseOffset{0, 0, 0};
    engine::Vector3 BaseScale{1, 1, 1};
    static EUIGraphicLevel SystemGraphicLevel;
    EUIGraphicLevel SelfGraphicLevel = EUIGraphicLevel::Level_Low;
    std::string ModelPath;
    bool m_UseDefaultModelPath = true;
    engine::Vector3 m_Offset{0, 0, 0};
    engine::Vector3 m_Scale{1, 1, 1};
    bool m_NeedLoad = false;

    bool IsLowGraphicLevel() const { return !uigraphic::IsOn(SystemGraphicLevel, SelfGraphicLevel); }
    engine::RawImage* image() const { return m_Image.Get(); }
    engine::Camera* camera() const { return m_Camera.Get(); }
    engine::GameObject* model() const { return m_Model.Get(); }
    std::uint32_t loadTaskId() const { return m_LoadTaskId; }

    void SetModel(const std::string& path);
    void SetBaseOffset(const engine::Vector3& offset);
    void SetOffset(float x, float y, float z);
    void SetBaseScale(const engine::Vector3& scale);
    void SetScale(float x, float y, float z);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void TryLoadModel();
    void OnLoaded(const AssetObject& obj, const std::string& name, AssetType type);
    void InitModel(engine::GameObject* model);
    void UpdatePosAndScale();
    void ReleaseModel();
    void BorrowTexture();
    void ReturnTexture();

    bool m_Broken = false;
    engine::Ref<engine::RawImage> m_Image;
    engine::Ref<engine::Camera> m_Camera;
    engine::Ref<engine::GameObject> m_Model;
    std::uint32_t m_LoadTaskId = 0;
    LoadAction m_OnLoaded;
};
