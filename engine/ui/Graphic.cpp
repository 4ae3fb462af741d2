/*
 * Marks graphics whose mesh or material is out of date and later turns them into geometry and a
 * material on their object's canvas renderer. Setters and OnEnable only set marks and queue the
 * graphic; RebuildDirtyGraphics drains the queue and calls Rebuild, which runs the marked steps.
 * The enabled list and the queue hold Ref handles, so a graphic destroyed while listed reads as
 * null. Raycast stands apart from this path and decides whether a screen point hits a graphic,
 * given its ancestors. The lists, the counter and the vertex helper are statics without locks, so
 * this work belongs on one thread.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/ICanvasRaycastFilter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

namespace {
std::vector<Ref<Graphic>>& Enabled() {
    static std::vector<Ref<Graphic>> s_graphics;
    return s_graphics;
}
// Drops handles that have gone null along with g itself.
void Forget(Graphic* g) {
    auto& list = Enabled();
    list.erase(std::remove_if(list.begin(), list.end(), [g](const Ref<Graphic>& r) { return !r || r.Get() == g; }),
               list.end());
}
// Graphics marked for rebuild since the last canvas update.
std::vector<Ref<Graphic>>& Queued() {
    static std::vector<Ref<Graphic>> s_queued;
    return s_queued;
}
// Incremented before use, so the first graphic enabled gets 1; a graphic enabled again gets a new,
// higher number.
std::uint64_t g_NextEnabledOrder = 0;
}  // namespace

// Colour is written into the vertices, so a change needs a new mesh but no material update.
void Graphic::SetColor(const Color& c) {
    if (m_Color == c) return;
    m_Color = c;
    SetVerticesDirty();
}

// Setting a null material brings the default back.
std::shared_ptr<Material> Graphic::material() const { return m_Material ? m_Material : defaultMaterial(); }

void Graphic::SetMaterial(std::shared_ptr<Material> m) {
    if (m_Material == m) return;
    m_Material = std::move(m);
    SetMaterialDirty();
}

std::shared_ptr<Material> Graphic::defaultMaterial() const { return Canvas::GetDefaultCanvasMaterial(); }

RectTransform* Graphic::rectTransform() const { return RectTransform::Of(GetGameObject()); }

CanvasRenderer* Graphic::canvasRenderer() const { return CanvasRenderer::Of(GetGameObject()); }

// Rounds in pixels and converts back: at scaleFactor 2, x = 10.3 becomes 20.6, rounds to 21 and
// returns 10.5.
Vector2 Graphic::PixelAdjustPoint(const Vector2& point) const {
    const Canvas* c = canvas();
    if (!c || !c->rootCanvas()->pixelPerfect || c->rootCanvas()->renderMode == RenderMode::WorldSpace) return point;
    // Local units are canvas units here; a canvas unit is scaleFactor pixels.
    const float s = c->rootCanvas()->scaleFactor();
    if (s <= 0) return point;
    return {std::round(point.x * s) / s, std::round(point.y * s) / s};
}

// Shared by all graphics and still holding the last mesh built, so an OnPopulateMesh override must
// clear it before adding vertices.
VertexHelper& Graphic::SharedVertexHelper() {
    static VertexHelper s_vh;
    return s_vh;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
    vh.Clear();
    RectTransform* rt = rectTransform();
    if (!rt) return;
    const Rect r = rt->rect();
    const Color32 c = Color32::From(m_Color);
    // Corners run round the rectangle from (x, y), so the two triangles share the diagonal from 0
    // to 2.
    vh.AddVert({r.x, r.y, 0}, c, {0, 0});
    vh.AddVert({r.x, r.y + r.height, 0}, c, {0, 1});
    vh.AddVert({r.x + r.width, r.y + r.height, 0}, c, {1, 1});
    vh.AddVert({r.x + r.width, r.y, 0}, c, {1, 0});
    vh.AddTriangle(0, 1, 2);
    vh.AddTriangle(2, 3, 0);
}

void Graphic::UpdateGeometry() {
    CanvasRenderer* cr = canvasRenderer();
    if (!cr) return;
    VertexHelper& vh = SharedVertexHelper();
    RectTransform* rt = rectTransform();
    // A zero size still populates; a negative one gives an empty mesh, which the modifiers below
    // still receive.
    if (rt && rt->rect().width >= 0 && rt->rect().height >= 0)
        OnPopulateMesh(vh);
    else
        vh.Clear();
    // Effects beside the graphic, in component order; one may remove another, so go by handle.
    std::vector<Ref<Component>> modifiers;
    for (Component* c : GetGameObject()->GetAllComponents())
        if (c && c->As<IMeshModifier>()) modifiers.emplace_back(c);
    for (auto& ref : modifiers) {
        Component* c = ref.Get();
        if (!c) continue;
        // Checked at each modifier's turn, so one disabled by an earlier modifier is skipped.
        if (auto* b = c->As<Behaviour>(); b && !b->IsEnabled()) continue;
        c->As<IMeshModifier>()->ModifyMesh(vh);
    }
    cr->SetMesh(vh);
}

void Graphic::UpdateMaterial() {
    if (CanvasRenderer* cr = canvasRenderer()) cr->SetMaterial(material(), graphicTexture());
}

Canvas* Graphic::canvas() const { return Canvas::Find(GetGameObject()); }

void Graphic::SetAllDirty() {
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetVerticesDirty() {
    m_VerticesDirty = true;
    Queue();
}
void Graphic::SetMaterialDirty() {
    m_MaterialDirty = true;
    Queue();
}

// m_Queued keeps a graphic in the queue once, however many marks it collects.
void Graphic::Queue() {
    if (m_Queued) return;
    m_Queued = true;
    Queued().emplace_back(this);
}

void Graphic::Rebuild() {
    const bool vertices = m_VerticesDirty;
    const bool material = m_MaterialDirty;
    // Cleared before the work, so a mark set during the rebuild survives for the next one.
    m_VerticesDirty = false;
    m_MaterialDirty = false;
    ++m_RebuildCount;
    if (vertices) UpdateGeometry();
    if (material) UpdateMaterial();
}

bool Graphic::Raycast(const Vector2& sp, const Camera* cam) const {
    if (!IsActiveAndEnabled()) return false;
    if (!RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), sp, cam)) return false;
    bool groupsCount = true;
    // Starts at the graphic's own object, so its own filters and groups count too.
    for (Transform* t = GetTransform(); t; t = t->parent()) {
        bool stop = false, ignoreParents = false;
        for (Component* c : t->GetGameObject()->GetAllComponents()) {
            auto* b = c->As<Behaviour>();
            if (!b || !b->IsEnabled()) continue;
            if (auto* canvasHere = c->As<Canvas>()) {
                // Ends the climb only after this object's remaining components have been checked.
                if (canvasHere->overrideSorting) stop = true;
                continue;
            }
            if (auto* group = c->As<CanvasGroup>()) {
                if (!groupsCount) continue;
                if (!group->blocksRaycasts) return false;
                // Takes effect above this object: its other groups still count, and filters higher
                // up can still refuse the point.
                if (group->ignoreParentGroups) ignoreParents = true;
                continue;
            }
            if (auto* filter = c->As<ICanvasRaycastFilter>())
                if (!filter->IsRaycastLocationValid(sp, cam)) return false;
        }
        if (ignoreParents) groupsCount = false;
        if (stop) break;
    }
    return true;
}

std::vector<Graphic*> Graphic::allGraphics() {
    std::vector<Graphic*> out;
    for (auto& g : Enabled())
        if (g) out.push_back(g.Get());
    return out;
}

// Only the marked graphics are looked at, in the order they were enabled (the order a walk over
// the enabled graphics would meet them). A disabled one keeps its marks for when it comes back.
void Graphic::RebuildDirtyGraphics() {
    std::vector<Ref<Graphic>> queued;
    // Graphics queued during the rebuilds land in the emptied queue and wait for the next call.
    queued.swap(Queued());
    if (queued.empty()) return;
    std::vector<Graphic*> due;
    due.reserve(queued.size());
    for (auto& ref : queued) {
        Graphic* g = ref.Get();
        if (!g) continue;
        // Cleared for disabled graphics too; OnEnable queues them again through SetAllDirty.
        g->m_Queued = false;
        if (g->m_Listed) due.push_back(g);
    }
    std::sort(due.begin(), due.end(), [](Graphic* a, Graphic* b) { return a->m_EnabledOrder < b->m_EnabledOrder; });
    // Back to handles, since a rebuild may destroy or disable a graphic later in the list.
    std::vector<Ref<Graphic>> alive(due.begin(), due.end());
    for (auto& ref : alive)
        if (Graphic* g = ref.Get(); g && g->m_Listed && (g->m_VerticesDirty || g->m_MaterialDirty)) g->Rebuild();
}

// The renderer comes with the first mesh (or a template that carries one), so that copying an
// object never meets a renderer of its own making beside the copied one.
void Graphic::Awake() { RectTransform::Of(GetGameObject()); }

void Graphic::OnEnable() {
    Forget(this);
    Enabled().emplace_back(this);
    m_Listed = true;
    m_EnabledOrder = ++g_NextEnabledOrder;
    // OnDisable cleared the renderer, so both mesh and material must be supplied again.
    SetAllDirty();
}

void Graphic::OnDisable() {
    Forget(this);
    m_Listed = false;
    if (CanvasRenderer* cr = GetGameObject()->GetComponent<CanvasRenderer>()) cr->Clear();
}
void Graphic::OnDestroy() {
    Forget(this);
    m_Listed = false;
}

}  // namespace engine
