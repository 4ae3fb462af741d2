/*
 * Lays out a subtree in four walks: inputs then layout for the widths, and the same again for the
 * heights, so that height calculations can rely on finished widths. Separately it keeps a static
 * list of weak references to watched groups and fitters, which MarkChangedInputs polls to mark
 * transforms whose settings changed. Layout steps may run arbitrary component code, so
 * RebuildSubtree checks that the root still exists before each further walk.
 */
#include "engine/ui/LayoutRebuilder.h"

#include <algorithm>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

namespace {

std::vector<Ref<Behaviour>>& Controllers() {
    static std::vector<Ref<Behaviour>> s_controllers;
    return s_controllers;
}

// Asks every element (no short cut: each one's memory of its settings is brought up to date).
void MarkChangedElements(GameObject* go) {
    if (!go) return;
    bool changed = false;
    go->ForEachComponent<ILayoutElement>([&](ILayoutElement* e) { changed = e->LayoutInputsChanged() || changed; });
    if (changed) go->GetTransform()->MarkLayoutDirty();
}

// Asks only IsEnabled because both walks have already turned back at inactive objects. A component
// that is no Behaviour arrives with b null and is skipped.
bool Enabled(const void* component, Behaviour* b) { return component && b && b->IsEnabled(); }

// Children first, so that a parent's calculation sees its children's results.
void InputPass(GameObject* go, int axis) {
    if (!go || !go->ActiveInHierarchy()) return;
    Ref<GameObject> alive(go);
    Transform* t = go->GetTransform();
    for (int i = 0; i < t->childCount() && alive; ++i) InputPass(t->GetChild(i)->GetGameObject(), axis);
    // A calculation further down may have destroyed this object, so its components are fetched
    // only if it is still there.
    if (!alive) return;
    for (ILayoutInputCalculator* c : go->GetComponents<ILayoutInputCalculator>())
        if (Enabled(c, dynamic_cast<Behaviour*>(c)))
            axis == 0 ? c->CalculateLayoutInputHorizontal() : c->CalculateLayoutInputVertical();
}

// Parents before children: an object first settles its own size, then its groups place and size
// the children within it, and only then do the children lay out their own content.
void Pass(GameObject* go, int axis) {
    if (!go || !go->ActiveInHierarchy()) return;
    Ref<GameObject> alive(go);
    for (ContentSizeFitter* f : go->GetComponents<ContentSizeFitter>())
        if (f->IsEnabled()) axis == 0 ? f->SetLayoutHorizontal() : f->SetLayoutVertical();
    for (ILayoutSelfController* c : go->GetComponents<ILayoutSelfController>())
        if (Enabled(c, dynamic_cast<Behaviour*>(c))) axis == 0 ? c->SetLayoutHorizontal() : c->SetLayoutVertical();
    for (LayoutGroup* g : go->GetComponents<LayoutGroup>())
        if (g->IsEnabled()) axis == 0 ? g->SetLayoutHorizontal() : g->SetLayoutVertical();
    if (!alive) return;
    Transform* t = go->GetTransform();
    for (int i = 0; i < t->childCount(); ++i) Pass(t->GetChild(i)->GetGameObject(), axis);
}

}  // namespace

void LayoutRebuilder::Watch(Behaviour* controller) {
    // Removing first keeps each controller in the list at most once, however often it is watched.
    Unwatch(controller);
    Controllers().emplace_back(controller);
}

void LayoutRebuilder::Unwatch(Behaviour* controller) {
    auto& list = Controllers();
    // Also sweeps out entries whose controller is gone, so dead references last only until the
    // next Watch or Unwatch.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [controller](const Ref<Behaviour>& r) { return !r || r.Get() == controller; }),
               list.end());
}

void LayoutRebuilder::MarkChangedInputs() {
    for (auto& ref : Controllers()) {
        Behaviour* b = ref.Get();
        GameObject* go = b ? b->GetGameObject() : nullptr;
        // Dead entries are passed over, not erased, since erasing would invalidate the loop over
        // the list.
        if (!go) continue;
        Transform* t = go->GetTransform();
        if (auto* group = b->As<LayoutGroup>()) {
            if (group->LayoutInputsChanged()) t->MarkLayoutDirty();
            // A change in a child's element marks the child's transform, not the group's. Inactive
            // children are asked too.
            for (int i = 0; i < t->childCount(); ++i) MarkChangedElements(t->GetChild(i)->GetGameObject());
        } else if (auto* fitter = b->As<ContentSizeFitter>()) {
            if (fitter->FitInputsChanged()) t->MarkLayoutDirty();
            MarkChangedElements(go);
        }
    }
}

void LayoutRebuilder::RebuildSubtree(RectTransform* root) {
    if (!root || !root->IsAlive()) return;
    Ref<RectTransform> alive(root);
    InputPass(root->GetGameObject(), 0);
    if (alive) Pass(root->GetGameObject(), 0);
    if (alive) InputPass(root->GetGameObject(), 1);
    if (alive) Pass(root->GetGameObject(), 1);
}

}  // namespace engine
