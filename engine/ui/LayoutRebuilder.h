#pragma once
// Lays out a UI subtree, one axis after the other (widths, then heights). For each axis, first
// the input calculations of the enabled components that have one (ILayoutInputCalculator), children
// before their parents; then the layout steps top-down: on each active object its enabled self
// controllers (content size fitters and every ILayoutSelfController), then its enabled layout
// groups. Sizes that groups and fitters ask for are measured on demand from the objects below.

#include "engine/ui/RectTransform.h"

namespace engine {

class Behaviour;
class Object;

// A component that sizes its own rectangle in the layout steps.
class ILayoutSelfController {
public:
    virtual ~ILayoutSelfController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
};

// A component whose measurements are worked out before the layout steps of each axis.
class ILayoutInputCalculator {
public:
    virtual ~ILayoutInputCalculator() = default;
    virtual void CalculateLayoutInputHorizontal() = 0;
    virtual void CalculateLayoutInputVertical() = 0;
};

// Which rectangle properties a component drives. Nothing here edits rectangles in an editor, so
// the record is kept for the callers' shape only and does nothing.
class DrivenRectTransformTracker {
public:
    enum Properties { None = 0, SizeDeltaX = 1, SizeDeltaY = 2, SizeDelta = 3, All = 0x7fffffff };
    void Add(const Object*, RectTransform*, int) {}
    void Clear() {}
};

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
