#pragma once
// Lays out a UI subtree: first every width top-down (on each active object its enabled content
// size fitters, then its enabled layout groups), then every height the same way. Sizes that
// groups and fitters ask for are measured on demand from the objects below, so a pass needs no
// earlier bottom-up step.

#include "engine/ui/RectTransform.h"

namespace engine {

class LayoutRebuilder {
public:
    static void ForceRebuildLayoutImmediate(RectTransform* root) { RebuildSubtree(root); }
    static void RebuildSubtree(RectTransform* root);

private:
    LayoutRebuilder() = delete;
};

}  // namespace engine
