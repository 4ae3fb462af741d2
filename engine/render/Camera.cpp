/*
 * Keeps two lists of cameras, those created and those enabled, and answers the static queries from
 * them. Render clears the camera's target, or, when its object has enabled image effects, clears a
 * temporary image and passes it along the chain of effects. RunFrameImageSteps runs that same
 * chain without a render. The projection methods go from world to view to viewport to screen and
 * back, all resting on pixelRect and aspect.
 */
#include "engine/render/Camera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/core/Screen.h"
#include "engine/math/Mathf.h"
#include "engine/render/Graphics.h"
#include "engine/render/RenderComponentTypes.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
// The types travel in bundles whenever this layer is linked in.
const bool s_registered = (RegisterRenderComponentTypes(), true);
}  // namespace

namespace {

// Kept in the order of enabling, which main() searches directly and allCameras() uses to settle
// equal depths.
std::vector<Ref<Camera>>& Enabled() {
    static std::vector<Ref<Camera>> s_cameras;
    return s_cameras;
}

// Sweeps out references to dead cameras along with the given one.
void Forget(Camera* camera) {
    auto& list = Enabled();
    list.erase(
        std::remove_if(list.begin(), list.end(), [camera](const Ref<Camera>& c) { return !c || c.Get() == camera; }),
        list.end());
}

// A vector too short to have a direction gives +Z instead of a division by zero.
Vector3 Normalised(const Vector3& v) {
    const float m = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return m > 1e-12f ? v * (1.0f / m) : Vector3{0, 0, 1};
}

}  // namespace

namespace {
std::vector<Ref<Camera>>& Created() {
    static std::vector<Ref<Camera>> s_cameras;
    return s_cameras;
}
}  // namespace

// Cameras are appended as they are built, which gives creation order. Nothing takes a camera off
// this list when it dies; its dead reference is skipped by queries and swept here when the next
// camera is made.
Camera::Camera() {
    auto& list = Created();
    list.erase(std::remove_if(list.begin(), list.end(), [](const Ref<Camera>& c) { return !c; }), list.end());
    list.push_back(Ref<Camera>(this));
}

std::vector<Camera*> Camera::GetCamerasOnActiveObjects() {
    std::vector<Camera*> out;
    for (auto& c : Created())
        if (Camera* cam = c.Get(); cam && cam->GetGameObject() && cam->GetGameObject()->ActiveInHierarchy())
            out.push_back(cam);
    return out;
}

void Camera::Render() {
    ++m_RenderCount;
    m_LastRenderFog = RenderSettings::fog();
    m_LastRenderTarget = targetTexture;
    const std::vector<ImageStep> effects = ImageEffects();
    // With effects, the target is not filled here: what reaches it is up to the last effect. If no
    // image can be had, control falls through to the plain fill below.
    if (!effects.empty()) {
        // The scene is drawn into an image of its own, which the effects carry to the target.
        if (std::shared_ptr<RenderTexture> image = NewImage()) {
            image->Fill(backgroundColor);
            RunImageStep(effects, std::move(image));
            return;
        }
    }
    if (std::shared_ptr<RenderTexture> target = targetTexture ? targetTexture : RenderTexture::active())
        target->Fill(backgroundColor);
}

std::vector<Camera::ImageStep> Camera::ImageEffects() const {
    std::vector<ImageStep> out;
    const GameObject* go = GetGameObject();
    if (!go) return out;
    for (Component* c : go->GetAllComponents()) {
        auto* b = c ? c->As<Behaviour>() : nullptr;
        if (!b || !b->IsAlive() || !b->IsEnabled()) continue;
        // ImageEffect is not a Component, so only a dynamic cast finds it. The owner's reference
        // travels beside the raw effect pointer, which may be used only while that reference is
        // live.
        if (auto* effect = dynamic_cast<ImageEffect*>(b)) out.push_back({Ref<Behaviour>(b), effect});
    }
    return out;
}

// An empty viewport still gets an image of one by one pixel.
std::shared_ptr<RenderTexture> Camera::NewImage() const {
    const int w = std::max(1, pixelWidth()), h = std::max(1, pixelHeight());
    return RenderTexture::GetTemporary(w, h, 24);
}

// Each effect reads the previous one's output. With effects A and B, A reads image and writes a
// new temporary T; image is released and T takes its place; B reads T and writes the target; T is
// released and the loop ends.
void Camera::RunImageStep(const std::vector<ImageStep>& effects, std::shared_ptr<RenderTexture> image) {
    ++m_ImageStepCount;
    // Read once before any effect runs, so an effect that changes the target texture or the active
    // one does not redirect this step.
    const std::shared_ptr<RenderTexture> target = targetTexture ? targetTexture : RenderTexture::active();
    // An effect may destroy this camera; the reference shows it before the next turn touches a
    // member.
    const Ref<Camera> self(this);
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const bool last = i + 1 == effects.size();
        std::shared_ptr<RenderTexture> dst = last ? target : NewImage();
        // An effect removed by an earlier one in this step is passed over.
        if (effects[i].owner)
            Engine::Guard("OnRenderImage", effects[i].owner.Get(), [&] { effects[i].effect->OnRenderImage(image, dst); });
        else if (image && dst) Graphics::Blit(image, dst);
        RenderTexture::ReleaseTemporary(image);
        // Stops after the last effect, when no destination was to be had, or when the camera is
        // gone. An unfinished chain gives back its unread temporary; the target is not a temporary
        // of this step and is left alone.
        if (last || !dst || !self) {
            if (!last) RenderTexture::ReleaseTemporary(dst);
            break;
        }
        image = std::move(dst);
    }
}

int ImageEffect::s_Live = 0;

void Camera::RunFrameImageSteps() {
    if (ImageEffect::LiveCount() == 0) return;
    // Effects can disable or destroy cameras while this runs, so references are taken up front and
    // each camera is checked again at its turn.
    std::vector<Ref<Camera>> cameras;
    for (Camera* cam : allCameras()) cameras.emplace_back(cam);
    for (const Ref<Camera>& ref : cameras) {
        Camera* cam = ref.Get();
        if (!cam || !cam->IsActiveAndEnabled()) continue;
        const std::vector<ImageStep> effects = cam->ImageEffects();
        if (effects.empty()) continue;
        if (std::shared_ptr<RenderTexture> image = cam->NewImage()) cam->RunImageStep(effects, std::move(image));
    }
}

void Camera::RenderWithShader(const std::shared_ptr<Shader>& shader, const std::string& replacementTag) {
    // Runs first, so effects called during this render still see the previous replacement.
    Render();
    ++m_ReplacementRenderCount;
    m_LastReplacement = shader;
    m_LastReplacementTag = replacementTag;
}

void Camera::OnEnable() {
    // Removing first keeps a camera from being listed twice and moves a re-enabled one to the end.
    Forget(this);
    Enabled().push_back(Ref<Camera>(this));
}

void Camera::OnDisable() { Forget(this); }
void Camera::OnDestroy() { Forget(this); }

Camera* Camera::main() {
    for (auto& c : Enabled())
        if (c && c->IsActiveAndEnabled() && c->GetGameObject()->CompareTag("MainCamera")) return c.Get();
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (auto& c : Enabled())
        if (c && c->IsActiveAndEnabled()) out.push_back(c.Get());
    std::stable_sort(out.begin(), out.end(), [](Camera* a, Camera* b) { return a->depth < b->depth; });
    return out;
}

int Camera::allCamerasCount() { return static_cast<int>(allCameras().size()); }

float Camera::TargetWidth() const {
    return static_cast<float>(targetTexture ? targetTexture->width() : Screen::width());
}

float Camera::TargetHeight() const {
    return static_cast<float>(targetTexture ? targetTexture->height() : Screen::height());
}

// Clamps the edges, not the size, so a part outside the target is cut off. With x -0.25 and width
// 1 on a target 800 wide, the edges are 0 and 0.75, giving x 0 and width 600.
Rect Camera::pixelRect() const {
    const float x0 = Mathf::Clamp01(rect.x), y0 = Mathf::Clamp01(rect.y);
    const float x1 = Mathf::Clamp01(rect.x + rect.width), y1 = Mathf::Clamp01(rect.y + rect.height);
    const float w = TargetWidth(), h = TargetHeight();
    return {x0 * w, y0 * h, std::max(0.0f, x1 - x0) * w, std::max(0.0f, y1 - y0) * h};
}

int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

// Zero or less in m_Aspect means unset; a rectangle without height gives 1.
float Camera::aspect() const {
    if (m_Aspect > 0) return m_Aspect;
    const Rect r = pixelRect();
    return r.height > 0 ? r.width / r.height : 1.0f;
}

// Divides by half the view's extent at the point's depth. With a field of view of 90 degrees t is
// 1, so y 5 at z 10 gives 0.5 + 0.5 * 5 / 10 = 0.75.
Vector3 Camera::ViewToViewport(const Vector3& v) const {
    if (orthographic) {
        const float halfH = orthographicSize, halfW = orthographicSize * aspect();
        return {0.5f + 0.5f * (halfW != 0 ? v.x / halfW : 0), 0.5f + 0.5f * (halfH != 0 ? v.y / halfH : 0), v.z};
    }
    const float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    float z = v.z;
    // Keeps the divisor off zero for points in the camera's plane; the returned z stays the
    // original.
    if (std::fabs(z) < 1e-7f) z = z < 0 ? -1e-7f : 1e-7f;
    return {0.5f + 0.5f * v.x / (z * t * aspect()), 0.5f + 0.5f * v.y / (z * t), v.z};
}

// Inverse of ViewToViewport: 0.75 becomes 0.5 on the -1 to 1 scale, and at 90 degrees and z 10
// gives y 5 again. In perspective, z 0 collapses every point onto the camera.
Vector3 Camera::ViewportToView(const Vector3& vp) const {
    const float nx = vp.x * 2 - 1, ny = vp.y * 2 - 1;
    if (orthographic) return {nx * orthographicSize * aspect(), ny * orthographicSize, vp.z};
    const float t = std::tan(fieldOfView * 0.5f * Mathf::Deg2Rad);
    return {nx * t * aspect() * vp.z, ny * t * vp.z, vp.z};
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
    const Transform* t = GetTransform();
    const Vector3 view = Quaternion::Inverse(t->rotation()) * (world - t->position());
    return ViewToViewport(view);
}

Vector3 Camera::ViewportToWorldPoint(const Vector3& viewport) const {
    const Transform* t = GetTransform();
    return t->position() + t->rotation() * ViewportToView(viewport);
}

Vector3 Camera::ViewportToScreenPoint(const Vector3& vp) const {
    const Rect r = pixelRect();
    return {r.x + vp.x * r.width, r.y + vp.y * r.height, vp.z};
}

Vector3 Camera::ScreenToViewportPoint(const Vector3& s) const {
    const Rect r = pixelRect();
    return {r.width != 0 ? (s.x - r.x) / r.width : 0, r.height != 0 ? (s.y - r.y) / r.height : 0, s.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
    return ViewportToScreenPoint(WorldToViewportPoint(world));
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
    return ViewportToWorldPoint(ScreenToViewportPoint(screen));
}

// In perspective the point at depth 1 minus the camera's position gives the direction;
// orthographic rays all run parallel to the forward axis.
Ray Camera::ViewportPointToRay(const Vector3& viewport) const {
    const Transform* t = GetTransform();
    const Vector3 nearPoint = ViewportToWorldPoint({viewport.x, viewport.y, nearClipPlane});
    if (orthographic) return {nearPoint, Normalised(t->rotation() * Vector3{0, 0, 1})};
    return {nearPoint, Normalised(ViewportToWorldPoint({viewport.x, viewport.y, 1}) - t->position())};
}

Ray Camera::ScreenPointToRay(const Vector3& screen) const { return ViewportPointToRay(ScreenToViewportPoint(screen)); }

}  // namespace engine
