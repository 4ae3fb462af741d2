#pragma once
// Small components that scenes, effects and UI templates carry and the engine runs by itself at
// its fixed moments; nothing in the framework calls them. Public fields are authored data (the
// values below are those of a new component). `RegisterSceneScriptTypes` registers them all for
// bundles (safe to call again).
//
// Choices beyond the authored data: `FrameMaterials` with a frame rate of 0 or less never
// advances and counts tile numbers below 1 as 1; `ChangeScaleByAspectRatio` skips a rectangle of
// zero height; `ProjectorUVControl` on an object without a projector does nothing; `CombineMesh`
// pairs the mesh filter and the renderer of one object and skips objects with only one of them.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/assets/Material.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/render/Camera.h"
#include "engine/render/Color.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

void RegisterSceneScriptTypes();

// Keeps the object's legacy animation playing on unscaled time while the game's time scale is 0.
class AnimationNoTimeScale final : public engine::Behaviour {
public:
    static constexpr float StoppedScale = 0.000001f;

    void Start() override;
    void Update() override;

    engine::Ref<engine::Animation> m_Animation;
    std::string m_State;  // the default clip's state, by name ("" for none)
    float m_Time = 0;
    bool m_Begin = false;
};

// Renders the object's camera into a screen-sized temporary texture a raw image under it shows.
class AutoCreateRT final : public engine::Behaviour {
public:
    static constexpr const char* TextureName = "autocreatert";

    void CreateRT();
    void ReleaseRT();
    void OnDestroy() override { ReleaseRT(); }

    std::shared_ptr<engine::RenderTexture> m_rt;
    engine::Ref<engine::Camera> m_camera;
    engine::Ref<engine::RawImage> m_image;
};

// Gives the object's camera its depth-texture mode on the first frame.
class CameraDepthModeSetting final : public engine::Behaviour {
public:
    void Start() override;
    int Mode = 0;
};

// Scales a target UI object with the aspect ratio of this object's own rectangle.
class ChangeScaleByAspectRatio final : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;

    float original_width = 1920;
    float original_height = 1080;
    bool reverse = false;
    float scale_min = 0.1f;
    float scale_max = 10;
    engine::ObjectPathRef<engine::GameObject> target;
    float now_scale = 1;
    float my_width = 0;
    float my_height = 0;
    engine::Ref<engine::RectTransform> rectTransform;
    bool need_resize = false;
};

// Merges the meshes of its children into its own mesh at start (one sub-mesh, each child's
// placement applied), gives its renderer their materials and deactivates the children.
class CombineMesh final : public engine::Behaviour {
public:
    void Start() override;
};

// A flip-book of the main texture through TileX x TileY frames, the top-left frame first.
class FrameMaterials final : public engine::Behaviour {
public:
    void Start() override;
    void OnEnable() override { index = StartFrame; }
    void Update() override;

    float StartTime = 0;
    int TileX = 1;
    int TileY = 1;
    int FPS = 12;
    int StartFrame = 0;
    bool Loop = true;
    float XTiling = 0, YTiling = 0, XOffset = 0, YOffset = 0, UpdateTime = 0, TimeFlg = 0;
    int index = 0;
    std::shared_ptr<engine::Material> UseMaterial;
};

// Publishes the tree lighting as shader globals every frame.
class OVTreeShaderConfig final : public engine::Behaviour {
public:
    void Update() override;

    engine::Vector3 LightDir{0, 0, 0};  // Euler angles, degrees
    float LightThreshold = 0.8f;
    engine::Color LightColor = engine::Color::White();
    float AmbientThreshold = 0.3f;
    engine::Color AmbientColor = engine::Color::Black();
};

// A two-direction ambient light on the scene's character materials.
class OVActorAmbientConfig final : public engine::Behaviour {
public:
    static constexpr const char* DyeShader = "Custom/Actor/Kestrin_DyeColor";
    static constexpr const char* FaceShader = "Custom/Actor/Vosk_Face";

    void Start() override;
    void Update() override;

    std::vector<std::shared_ptr<engine::Material>> m_ActorMaterials;
    engine::Vector3 AmbientSkyDir{0, 1, 0};  // Euler angles
    float AmbientSkyRange = 0;
    engine::Color AmbientSkyColor = engine::Color::White();
    engine::Vector3 AmbientGroundDir{0, -1, 0};
    float AmbientGroundRange = 0;
    engine::Color AmbientGroundColor = engine::Color::White();
};

// Turns the object toward the main camera every physics step (only about y with Lock).
class LookAtCamara final : public engine::Behaviour {
public:
    void Start() override;
    void FixedUpdate() override;

    bool Lock = false;
    engine::Ref<engine::Transform> TheCamera;
};

// Scrolls the main texture offset of the renderer's own material in one or two timed phases.
class OffsetChange final : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;

    float BaseOffSetX = 0, BaseOffSetY = 0;
    float LoopCount = 1;
    float AStartTime = 0, AXSpeed = 0, AYSpeed = 1;
    float BStartTime = 3, BXSpeed = 0, BYSpeed = 1;
    float xoffset = -1, yoffset = -1;
    float prevXoffset = -10, prevYoffset = -10;
    bool bFirstEnter = true;
    float timer = 0;
    std::shared_ptr<engine::Material> UseMaterial;
};

// Fits a plane in front of a camera so that it fills the view.
class PlaneOffset final : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;
    void Refit();

    engine::Ref<engine::Transform> m_trans;
    engine::ObjectPathRef<engine::Camera> m_camera;  // the main camera when not set
    int height = 0, width = 0;
};

// Gives the object's projector its own material copy and writes the clamp values after every
// frame.
class ProjectorUVControl final : public engine::Behaviour {
public:
    void Start() override;
    void LateUpdate() override;

    float ClampU = 1;
    float ClampV = 1;
    std::shared_ptr<engine::Material> ProjectorMaterial;
    std::shared_ptr<engine::Material> m_material;
};

// Fades the object's renderers in and out on a timed, repeating schedule.
class Script_FadeInOut_new final : public engine::Behaviour {
public:
    void Start() override;
    void OnEnable() override {
        if (PlayMoreTimes) m_Elapse = 0;
    }
    void Update() override;
    void Init() { m_Elapse = 0; }
    // The alpha at m_Elapse seconds (FadeAlphaMin outside the schedule).
    float AlphaAt(float elapse) const;

    float FadeInStartAt = 0;
    float FadeInLast = 1;
    float FadeOutStartAt = 2;
    float FadeOutLast = 1;
    int FadeLoopCount = 1;  // 0 repeats forever
    float FadeLoopInterval = 2;
    bool PlayMoreTimes = true;
    float FadeAlphaMin = 0;
    float FadeAlphaMax = 1;
    float m_Elapse = 0;
    std::vector<engine::Ref<engine::Renderer>> rds;
};

// Shifts the render queue of the object's materials from their shader's once, then disables
// itself.
class SetRenderQueue final : public engine::Behaviour {
public:
    void Start() override;
    void Update() override;

    int mRendererQueue = 0;
    std::vector<engine::Ref<engine::Renderer>> mRd;
};

// Authored data of monsters and monster zones, and markers without behaviour.
class MonsterScript final : public engine::Behaviour {
public:
    int ZoneId = 0;
    double BornRange = 0;
    int Dir = 0, Index = 0, Number = 0, Relife = 0, County = 0;
    bool Enable = false, Hide = false;
    std::string DeadScript, LuaScript;
    int AIValue = 0, Slkpos = 0;
};
class MonsterZoneScript final : public engine::Behaviour {
public:
    int Name = 0;
    float Length = 0, Width = 0;
    std::string EnterScript, LeaveScript;
};
class DistanceShow final : public engine::Behaviour {};
class NoPrintPos final : public engine::Behaviour {};
class PrintNameScript final : public engine::Behaviour {};

namespace engine {
class Collider;
}

// A lift: a body driven by a navigation agent that enters its trigger rides along in x and z.
class elevator final : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider& other) override;
    void OnTriggerExit(engine::Collider& other) override;
    void Update() override;

    engine::Ref<engine::GameObject> user;
    engine::Vector3 lastPos{0, 0, 0};
};

// The lift's way off: a body entering its trigger is handed back to its navigation agent.
class elevatorquit final : public engine::Behaviour {
public:
    void OnTriggerEnter(engine::Collider& other) override;
};
