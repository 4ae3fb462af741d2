#pragma once
// Lays out a UI subtree: first every width top-down (on each active object its enabled content
// size fitters, then its enabled layout groups), then every height the same way. Sizes that
// groups and fitters ask for are measured on demand from the objects below, so a pass needs no
// earlier bottom-up step.

#include "engine/ui/RectTransform.h"

namespace engine {

class Behaviour;

class LayoutRebuilder {
public:
    static void ForceRebuildLayoutImmediate(RectTransform* root) { RebuildSubtree(root); }
    static void RebuildSubtree(RectTransform* root);

    // The canvas update's look at the plain settings fields layouts read: each enabled layout
    // group's own and its children's layout elements, each enabled content size fitter's own and
    // its object's elements. Marks the objects where something changed since the last look.
    static void MarkChangedInputs();
    // Layout groups and content size fitters are watched while enabled.
    static void Watch(Behaviour* controller);
    static void Unwatch(Behaviour* controller);

private:
    LayoutRebuilder() = delete;
};

}  // namespace engine
