#include "engine/ui/Graphic.h"

#include <algorithm>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/ICanvasRaycastFilter.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"

namespace engine {

namespace {
std::vector<Ref<Graphic>>& Enabled() {
    static std::vector<Ref<Graphic>> s_graphics;
    return s_graphics;
}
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
std::uint64_t g_NextEnabledOrder = 0;
}  // namespace

void Graphic::SetColor(const Color& c) {
    if (m_Color == c) return;
    m_Color = c;
    SetVerticesDirty();
}

std::shared_ptr<Material> Graphic::material() const { return m_Material ? m_Material : defaultMaterial(); }

void Graphic::SetMaterial(std::shared_ptr<Material> m) {
    if (m_Material == m) return;
    m_Material = std::move(m);
    SetMaterialDirty();
}

std::shared_ptr<Material> Graphic::defaultMaterial() const { return Canvas::GetDefaultCanvasMaterial(); }

RectTransform* Graphic::rectTransform() const { return RectTransform::Of(GetGameObject()); }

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

void Graphic::Queue() {
    if (m_Queued) return;
    m_Queued = true;
    Queued().emplace_back(this);
}

void Graphic::Rebuild() {
    m_VerticesDirty = false;
    m_MaterialDirty = false;
    ++m_RebuildCount;
}

bool Graphic::Raycast(const Vector2& sp, const Camera* cam) const {
    if (!IsActiveAndEnabled()) return false;
    if (!RectTransformUtility::RectangleContainsScreenPoint(rectTransform(), sp, cam)) return false;
    bool groupsCount = true;
    for (Transform* t = GetTransform(); t; t = t->parent()) {
        bool stop = false, ignoreParents = false;
        for (Component* c : t->GetGameObject()->GetAllComponents()) {
            auto* b = c->As<Behaviour>();
            if (!b || !b->IsEnabled()) continue;
            if (auto* canvasHere = c->As<Canvas>()) {
                if (canvasHere->overrideSorting) stop = true;
                continue;
            }
            if (auto* group = c->As<CanvasGroup>()) {
                if (!groupsCount) continue;
                if (!group->blocksRaycasts) return false;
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
    queued.swap(Queued());
    if (queued.empty()) return;
    std::vector<Graphic*> due;
    due.reserve(queued.size());
    for (auto& ref : queued) {
        Graphic* g = ref.Get();
        if (!g) continue;
        g->m_Queued = false;
        if (g->m_Listed) due.push_back(g);
    }
    std::sort(due.begin(), due.end(), [](Graphic* a, Graphic* b) { return a->m_EnabledOrder < b->m_EnabledOrder; });
    std::vector<Ref<Graphic>> alive(due.begin(), due.end());
    for (auto& ref : alive)
        if (Graphic* g = ref.Get(); g && g->m_Listed && (g->m_VerticesDirty || g->m_MaterialDirty)) g->Rebuild();
}

void Graphic::Awake() { RectTransform::Of(GetGameObject()); }

void Graphic::OnEnable() {
    Forget(this);
    Enabled().emplace_back(this);
    m_Listed = true;
    m_EnabledOrder = ++g_NextEnabledOrder;
    SetAllDirty();
}

void Graphic::OnDisable() {
    Forget(this);
    m_Listed = false;
}
void Graphic::OnDestroy() {
    Forget(this);
    m_Listed = false;
}

}  // namespace engine
