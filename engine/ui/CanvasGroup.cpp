/*
 * Answers opacity, interactivity and raycast questions for an object by walking from it up through
 * its transform parents. The three static queries share one walk, VisitGroups, and differ only in
 * the callback, which returns false to end the walk early. Nothing is cached, so a query reads the
 * groups' current fields.
 */
#include "engine/ui/CanvasGroup.h"

#include <algorithm>

#include "engine/scene/GameObject.h"

namespace engine {

void CanvasGroup::SetAlpha(float a) { m_Alpha = std::clamp(a, 0.0f, 1.0f); }

namespace {
template <class F>
void VisitGroups(const GameObject* go, F&& visit) {
    for (Transform* t = go ? go->GetTransform() : nullptr; t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->GetGameObject()->GetComponents<CanvasGroup>()) {
            if (!g->IsEnabled()) continue;
            if (!visit(*g)) return;
            // Only noted here, so the remaining groups on this object are still visited before the
            // walk stops short of the parent.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}
}  // namespace

float CanvasGroup::GetGroupAlpha(const GameObject* go) {
    float a = 1;
    VisitGroups(go, [&](const CanvasGroup& g) {
        // Two nested groups at 0.5 each give 0.25.
        a *= g.alpha();
        return true;
    });
    return a;
}

bool CanvasGroup::AllowsInteraction(const GameObject* go) {
    bool ok = true;
    VisitGroups(go, [&](const CanvasGroup& g) {
        if (!g.interactable) ok = false;
        return ok;
    });
    return ok;
}

bool CanvasGroup::AllowsRaycast(const GameObject* go) {
    bool ok = true;
    VisitGroups(go, [&](const CanvasGroup& g) {
        if (!g.blocksRaycasts) ok = false;
        return ok;
    });
    return ok;
}

}  // namespace engine
