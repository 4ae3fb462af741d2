#include "engine/ui/LayoutRebuilder.h"

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

namespace {

void Pass(GameObject* go, int axis) {
    if (!go || !go->ActiveInHierarchy()) return;
    Ref<GameObject> alive(go);
    for (ContentSizeFitter* f : go->GetComponents<ContentSizeFitter>())
        if (f->IsEnabled()) axis == 0 ? f->SetLayoutHorizontal() : f->SetLayoutVertical();
    for (LayoutGroup* g : go->GetComponents<LayoutGroup>())
        if (g->IsEnabled()) axis == 0 ? g->SetLayoutHorizontal() : g->SetLayoutVertical();
    if (!alive) return;
    Transform* t = go->GetTransform();
    for (int i = 0; i < t->childCount(); ++i) Pass(t->GetChild(i)->GetGameObject(), axis);
}

}  // namespace

void LayoutRebuilder::RebuildSubtree(RectTransform* root) {
    if (!root || !root->IsAlive()) return;
    Ref<RectTransform> alive(root);
    Pass(root->GetGameObject(), 0);
    if (alive) Pass(root->GetGameObject(), 1);
}

}  // namespace engine
