#pragma once
// A camera: what it would draw (culling mask, clear flags, target texture, depth order) and the
// projection between world, viewport and screen. Nothing is drawn. Left-handed view space: the
// camera looks along its transform's +Z with +X to its right and +Y up; the transform's scale
// does not enter the projection.
//
// Screen points are in pixels of the camera's target (its target texture, else the screen),
// origin bottom left, z the distance in front of the camera along its forward axis. Viewport
// points are the same normalised to 0..1 over the camera's viewport rectangle.

#include <array>
#include <string>
#include <memory>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Color.h"
#include "engine/render/Ray.h"
#include "engine/render/Rect.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class Shader;

// A component that takes a camera's image after the camera has rendered and writes it on
// (a full-screen effect): the camera hands the enabled ones on its object, in component order,
// the image as src and the next step's texture, or the camera's own target (null: the screen),
// as dst. An effect that writes nothing into dst leaves the image out.
class ImageEffect {
public:
    virtual void OnRenderImage(const std::shared_ptr<RenderTexture>& src, const std::shared_ptr<RenderTexture>& dst) = 0;
    // Image effects alive now (the frame's drawing costs nothing while there are none).
    static int LiveCount() { return s_Live; }

protected:
    ImageEffect() { ++s_Live; }
    ImageEffect(const ImageEffect&) { ++s_Live; }
    ImageEffect& operator=(const ImageEffect&) = default;
    ~ImageEffect() { --s_Live; }

private:
    static int s_Live;  // main thread only, as every engine object
};

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Behaviour {
public:
    Camera();

    // The first enabled camera (active and enabled) tagged "MainCamera", or null.
    static Camera* main();
    // Enabled cameras, in ascending depth (equal depths in the order they were enabled).
    static std::vector<Camera*> allCameras();
    static int allCamerasCount();
    // Every camera whose object is active in the hierarchy, enabled or not, in creation order.
    static std::vector<Camera*> GetCamerasOnActiveObjects();

    float fieldOfView = 60;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000;
    bool orthographic = false;
    float orthographicSize = 5;  // half the view's height in world units
    float depth = 0;             // drawing order: higher depths draw later, on top
    int cullingMask = -1;        // layers drawn, one bit per layer
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.192f, 0.302f, 0.475f, 0};
    Rect rect{0, 0, 1, 1};  // normalised viewport rectangle
    std::shared_ptr<RenderTexture> targetTexture;
    // Per layer: objects farther than this are not drawn; 0 uses the far plane.
    std::array<float, 32> layerCullDistances{};
    bool useOcclusionCulling = true;
    bool allowHDR = true;
    bool allowMSAA = true;
    // Draws into an intermediate texture even without image effects (post-processing reads it).
    bool forceIntoRenderTexture = false;
    // Which depth textures the camera would make for the shaders: DepthTextureMode bits
    // (Depth 1, DepthNormals 2, MotionVectors 4); 0 makes none.
    int depthTextureMode = 0;

    // Width over height of the pixel rectangle, unless set.
    float aspect() const;
    void SetAspect(float aspect) { m_Aspect = aspect; }
    void ResetAspect() { m_Aspect = 0; }

    // The viewport in pixels of the target (clipped to it).
    Rect pixelRect() const;
    int pixelWidth() const;
    int pixelHeight() const;

    Vector3 WorldToScreenPoint(const Vector3& world) const;
    Vector3 WorldToViewportPoint(const Vector3& world) const;
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    Vector3 ViewportToWorldPoint(const Vector3& viewport) const;
    Vector3 ScreenToViewportPoint(const Vector3& screen) const;
    Vector3 ViewportToScreenPoint(const Vector3& viewport) const;
    // From the near plane through the point (perspective), or along the view axis (orthographic).
    Ray ScreenPointToRay(const Vector3& screen) const;
    Ray ViewportPointToRay(const Vector3& viewport) const;

    // Whether the layer is in the culling mask.
    bool Culls(int layer) const { return layer >= 0 && layer < 32 && (cullingMask & (1 << layer)) != 0; }

    // Counts render requests and clears what it draws into (nothing else is drawn): its target
    // texture, else the active render texture, is filled with the background colour. Remembers
    // the target texture it had (null: the screen).
    void Render();
    int renderCount() const { return m_RenderCount; }
    // Whether the scene's fog was on during the last Render (false before any).
    bool lastRenderFog() const { return m_LastRenderFog; }
    // Render with every object's shader replaced (objects whose shader lacks the replacement tag
    // drop out when a tag is given). Recorded as a render; the last replacement is remembered.
    void RenderWithShader(const std::shared_ptr<Shader>& shader, const std::string& replacementTag);
    int replacementRenderCount() const { return m_ReplacementRenderCount; }
    std::shared_ptr<Shader> lastReplacementShader() const { return m_LastReplacement.lock(); }
    const std::string& lastReplacementTag() const { return m_LastReplacementTag; }
    std::shared_ptr<RenderTexture> lastRenderTarget() const { return m_LastRenderTarget.lock(); }

    // The image step alone, as each frame's drawing runs it for every enabled camera with an
    // enabled image effect (Engine::Step, after LateUpdate): nothing is drawn, so the image
    // handed to the first effect is a blank texture of the camera's size.
    static void RunFrameImageSteps();
    // Image steps run (by Render or by the frame's drawing).
    int imageStepCount() const { return m_ImageStepCount; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    Vector3 ViewToViewport(const Vector3& view) const;
    Vector3 ViewportToView(const Vector3& viewport) const;
    float TargetWidth() const;
    float TargetHeight() const;
    struct ImageStep {
        Ref<Behaviour> owner;
        ImageEffect* effect;
    };
    std::vector<ImageStep> ImageEffects() const;
    // Runs the effects over image, ending in the camera's target.
    void RunImageStep(const std::vector<ImageStep>& effects, std::shared_ptr<RenderTexture> image);
    std::shared_ptr<RenderTexture> NewImage() const;

    float m_Aspect = 0;
    int m_RenderCount = 0;
    bool m_LastRenderFog = false;
    int m_ReplacementRenderCount = 0;
    int m_ImageStepCount = 0;
    std::weak_ptr<Shader> m_LastReplacement;
    std::string m_LastReplacementTag;
    std::weak_ptr<RenderTexture> m_LastRenderTarget;
};

}  // namespace engine
