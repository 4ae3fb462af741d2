#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/assets/AssetStore.h"
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/core/Screen.h"
#include "engine/math/Mathf.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"

namespace engine {

namespace {

std::vector<Ref<Canvas>>& Enabled() {
    static std::vector<Ref<Canvas>> s_canvases;
    return s_canvases;
}

void Forget(Canvas* c) {
    auto& list = Enabled();
    list.erase(std::remove_if(list.begin(), list.end(), [c](const Ref<Canvas>& r) { return !r || r.Get() == c; }),
               list.end());
}

RoutineHandle& LoopHandle() {
    static RoutineHandle s_handle;
    return s_handle;
}

Routine CanvasUpdateLoop() {
    for (;;) {
        co_await WaitForEndOfFrame{};
        Engine::Guard("Canvas update", [] { Canvas::ForceUpdateCanvases(); });
    }
}

// The loop is an engine routine; an engine reset stops it, and the next canvas starts it again.
void EnsureLoop() {
    RoutineHandle& h = LoopHandle();
    if (!h || !Engine::Instance().IsRoutineRunning(h)) h = Engine::Instance().StartRoutine(CanvasUpdateLoop());
}

}  // namespace

float Canvas::scaleFactor() const {
    if (isRootCanvas() && renderMode != RenderMode::WorldSpace) {
        const Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera() : nullptr;
        const Vector2 size =
            cam ? Vector2{static_cast<float>(cam->pixelWidth()), static_cast<float>(cam->pixelHeight())}
                : Vector2{static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
        return RootScaleFactor(size);
    }
    return m_ScaleFactor;
}

float Canvas::RootScaleFactor(const Vector2& size) const {
    const CanvasScaler* scaler = GetComponent<CanvasScaler>();
    return scaler && scaler->IsEnabled() ? scaler->ComputeScaleFactor(size) : m_ScaleFactor;
}

void Canvas::SetScaleFactor(float factor) {
    if (factor > 0) m_ScaleFactor = factor;
}

Canvas* Canvas::Find(GameObject* go) {
    for (Transform* t = go ? go->GetTransform() : nullptr; t; t = t->parent())
        if (Canvas* c = t->GetGameObject()->FindComponent<Canvas>([](Canvas* c) { return c->IsEnabled(); })) return c;
    return nullptr;
}

bool Canvas::isRootCanvas() const {
    Transform* p = GetTransform() ? GetTransform()->parent() : nullptr;
    return !p || !Find(p->GetGameObject());
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    for (;;) {
        Transform* p = c->GetTransform()->parent();
        Canvas* above = p ? Find(p->GetGameObject()) : nullptr;
        if (!above) return const_cast<Canvas*>(c);
        c = above;
    }
}

int Canvas::renderSortingOrder() const {
    if (overrideSorting || isRootCanvas()) return sortingOrder;
    Transform* p = GetTransform()->parent();
    Canvas* above = p ? Find(p->GetGameObject()) : nullptr;
    return above ? above->renderSortingOrder() : sortingOrder;
}

Camera* Canvas::eventCamera() const {
    const Canvas* root = rootCanvas();
    if (root->renderMode == RenderMode::ScreenSpaceOverlay) return nullptr;
    return root->worldCamera();
}

std::vector<Canvas*> Canvas::allCanvases() {
    std::vector<Canvas*> out;
    for (auto& c : Enabled())
        if (c) out.push_back(c.Get());
    return out;
}

std::shared_ptr<Material> Canvas::GetDefaultCanvasMaterial() {
    static std::shared_ptr<Material> s_material;
    if (!s_material || !s_material->IsAlive()) {
        s_material = AssetStore::Create<Material>("Default UI Material");
        s_material->shaderName = "UI/Default";
    }
    return s_material;
}

MulticastDelegate<>& Canvas::willRenderCanvases() {
    static MulticastDelegate<> s_event;
    return s_event;
}

void Canvas::ForceUpdateCanvases() {
    Engine::RaiseGuarded("willRenderCanvases", willRenderCanvases());
    // Settings that are plain fields have no setter to mark their tree: compare them with what the
    // last update saw.
    for (auto& c : Enabled()) {
        if (!c) continue;
        if (c->m_SeenReferencePixelsPerUnit != c->referencePixelsPerUnit) {
            c->m_SeenReferencePixelsPerUnit = c->referencePixelsPerUnit;
            if (Transform* t = c->GetTransform()) t->MarkLayoutDirty();
        }
    }
    LayoutRebuilder::MarkChangedInputs();

    // The roots and their marks live from update to update, so that a frame allocates nothing; an
    // update run from inside this one (a layout callback, say) takes buffers of its own.
    struct Root {
        Ref<Canvas> canvas;
        bool changed = false;
    };
    static std::vector<Root> s_Roots;
    std::vector<Root> roots = std::move(s_Roots);
    roots.clear();
    for (auto& c : Enabled())
        if (c && c->isRootCanvas()) roots.push_back({c, false});
    // Every root follows the screen; only trees with marks are brought in line and laid out again,
    // which gives what doing every tree would: an unmarked tree is in line with its settings and
    // its layout would set the values it already has.
    for (Root& r : roots)
        if (Canvas* c = r.canvas.Get())
            if (RectTransform* rt = c->GetComponent<RectTransform>()) r.changed = rt->UpdateChangedTree();
    for (Root& r : roots)
        if (Canvas* c = r.canvas.Get(); c && r.changed && c->GetGameObject()->ActiveInHierarchy())
            if (RectTransform* rt = c->GetComponent<RectTransform>()) LayoutRebuilder::RebuildSubtree(rt);
    roots.clear();
    s_Roots = std::move(roots);
    // Clipping follows the layouts it reads.
    RectMask2D::PerformClippingPass();
    Graphic::RebuildDirtyGraphics();
}

bool Canvas::DrivesRect() const { return IsEnabled() && renderMode != RenderMode::WorldSpace && isRootCanvas(); }

bool Canvas::DriveRect(RectTransform& rt) const {
    Camera* cam = renderMode == RenderMode::ScreenSpaceCamera ? worldCamera() : nullptr;
    // The camera's pixel rectangle is read once, for the size, the scale and the position alike
    // (its pixel width and height are that rectangle's, rounded). Only a root canvas in a
    // screen-space mode is driven, so its scale is its root scale.
    const Rect pr = cam ? cam->pixelRect() : Rect{};
    float w = static_cast<float>(Screen::width());
    float h = static_cast<float>(Screen::height());
    if (cam) {
        // The same rectangle as the last drive's rounds to the same size.
        if (m_HasCameraDrive && std::memcmp(&pr, &m_CameraInputs.pixels, sizeof pr) == 0) {
            w = m_CameraWidth;
            h = m_CameraInputs.height;
        } else {
            w = static_cast<float>(static_cast<int>(std::lround(pr.width)));
            h = static_cast<float>(static_cast<int>(std::lround(pr.height)));
        }
    }
    const float s = RootScaleFactor({w, h});
    const Vector2 size{w / s, h / s};
    const bool resized = !(rt.m_SizeDelta == size);
    if (resized || !(rt.m_AnchorMin == Vector2{0, 0}) || !(rt.m_AnchorMax == Vector2{0, 0}) ||
        !(rt.m_Pivot == Vector2{0.5f, 0.5f}))
        rt.GetTransform()->MarkLayoutDirty();
    rt.m_AnchorMin = {0, 0};
    rt.m_AnchorMax = {0, 0};
    rt.m_Pivot = {0.5f, 0.5f};
    rt.m_SizeDelta = size;
    Transform* t = rt.GetTransform();
    if (!cam) {
        t->SetRotation(Quaternion::Identity());
        t->SetLocalScale({s, s, s});
        t->SetPosition({w / 2, h / 2, 0});
    } else {
        const Transform* ct = cam->GetTransform();
        CameraInputs in;
        std::memset(&in, 0, sizeof in);
        in.camera = cam;
        in.pixels = pr;
        in.position = ct->position();
        in.rotation = ct->rotation();
        in.aspect = cam->aspect();
        in.fieldOfView = cam->fieldOfView;
        in.orthographicSize = cam->orthographicSize;
        in.orthographic = cam->orthographic ? 1 : 0;
        in.planeDistance = planeDistance;
        in.height = h;
        in.scale = s;
        // The unit and the point in front of the camera follow from these alone; a camera that
        // did not move or change since the last frame gives the same ones again.
        if (!m_HasCameraDrive || std::memcmp(&in, &m_CameraInputs, sizeof in) != 0) {
            const float d = planeDistance;
            const float worldHeight = cam->orthographic ? 2 * cam->orthographicSize
                                                        : 2 * d * std::tan(cam->fieldOfView * 0.5f * Mathf::Deg2Rad);
            m_CameraUnit = h > 0 ? worldHeight / h * s : 1.0f;
            m_CameraPoint = cam->ScreenToWorldPoint({pr.x + pr.width / 2, pr.y + pr.height / 2, d});
            m_CameraInputs = in;
            m_CameraWidth = w;
            m_HasCameraDrive = true;
        }
        const float unit = m_CameraUnit;
        t->SetRotation(in.rotation);
        t->SetLocalScale({unit, unit, unit});
        t->SetPosition(m_CameraPoint);
    }
    return resized;
}

void Canvas::Awake() { RectTransform::Of(GetGameObject()); }

void Canvas::OnEnable() {
    Forget(this);
    Enabled().emplace_back(this);
    EnsureLoop();
    if (RectTransform* rt = GetComponent<RectTransform>()) rt->ForceUpdateRectTransforms();
}

void Canvas::OnDisable() { Forget(this); }
void Canvas::OnDestroy() { Forget(this); }

}  // namespace engine
