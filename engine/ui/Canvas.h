#pragma once
// The root of a UI tree and the frame of its geometry. A root canvas in a screen-space mode
// drives its own RectTransform: its size is the screen's (or its camera's target's) in pixels
// over the scale factor, anchored at its lower-left corner and centred on its pivot; overlay
// canvases sit in screen pixels (world x, y = screen x, y), camera canvases plane-distance in
// front of their camera, rotated with it and scaled to fill its view. World-space canvases and
// nested canvases are laid out as any other rectangle.
//
// Once per frame, after the end-of-frame routines of the components, the canvases are brought
// up to date (ForceUpdateCanvases): willRenderCanvases is raised, the driven rectangles follow
// the screen, every layout under an enabled root canvas is rebuilt, and the graphics' rebuild
// marks are cleared. Trees in which nothing changed since the last update (see
// Transform::MarkLayoutDirty) are left as they are, which is what rebuilding them would give.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/ui/ObjectPath.h"

namespace engine {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas final : public Behaviour {
public:
    Canvas() = default;

    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    float planeDistance = 100;
    int sortingOrder = 0;
    bool overrideSorting = false;  // nested canvases: sort by their own order
    std::string sortingLayerName = "Default";
    float referencePixelsPerUnit = 100;
    bool pixelPerfect = false;

    Camera* worldCamera() const { return m_WorldCamera.Get(*this); }
    void SetWorldCamera(Camera* camera) { m_WorldCamera.Set(camera); }
    void SetWorldCameraPath(std::string path) { m_WorldCamera.SetPath(std::move(path)); }
    nlohmann::json WorldCameraJson() const { return m_WorldCamera.ToJson(*this); }

    // A root canvas's scale: its CanvasScaler's (when it has an enabled one), else the value set.
    float scaleFactor() const;
    void SetScaleFactor(float factor);

    // No enabled canvas above it.
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    // The order it draws and receives events by: its own when it is a root or overrides sorting,
    // else its parent canvas's.
    int renderSortingOrder() const;
    // The camera its projections use: the world camera in camera and world-space modes, null in
    // overlay mode (and for a camera canvas without camera, which then works as an overlay).
    Camera* eventCamera() const;
    // The nearest enabled canvas at or above the object, or null.
    static Canvas* Find(GameObject* go);
    // Enabled canvases in the order they were enabled.
    static std::vector<Canvas*> allCanvases();

    // The material graphics without their own use (made on first use).
    static std::shared_ptr<Material> GetDefaultCanvasMaterial();

    static void ForceUpdateCanvases();
    static MulticastDelegate<>& willRenderCanvases();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class RectTransform;
    bool DrivesRect() const;
    // Answers whether the rectangle's size changed.
    bool DriveRect(RectTransform& rt) const;
    // The scale of a root canvas in a screen-space mode whose screen (or camera target) is `size`
    // pixels.
    float RootScaleFactor(const Vector2& size) const;

    // What a camera canvas's unit and position are computed from, compared as bytes (no padding:
    // the pointer first, then four-byte fields, an even number of them).
    struct CameraInputs {
        const Camera* camera;
        Rect pixels;
        Vector3 position;
        Quaternion rotation;
        float aspect;
        float fieldOfView;
        float orthographicSize;
        std::int32_t orthographic;
        float planeDistance;
        float height;
        float scale;
    };
    static_assert(sizeof(CameraInputs) == sizeof(void*) + 18 * 4, "camera inputs without padding");

    ObjectPathRef<Camera> m_WorldCamera;
    // The last camera drive: its inputs and what they gave.
    mutable CameraInputs m_CameraInputs{};
    mutable float m_CameraUnit = 1;
    mutable float m_CameraWidth = 0;
    mutable Vector3 m_CameraPoint;
    mutable bool m_HasCameraDrive = false;
    float m_ScaleFactor = 1;
    float m_SeenReferencePixelsPerUnit = 100;  // what the last canvas update saw
};

}  // namespace engine
