#pragma once
// The base of the layout groups: padding, how the children sit in the space left over, and the
// children laid out (active, with a rectangle, not ignoring layout). A group drives its
// children's anchors (to its upper-left corner), positions and, when it controls them, sizes;
// it reports the sizes its children need as a layout element. Layouts are rebuilt at the canvas
// update of each frame and by LayoutRebuilder::ForceRebuildLayoutImmediate.

#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextGenerator.h"

namespace engine {

struct RectOffset {
    int left = 0, right = 0, top = 0, bottom = 0;
    int horizontal() const { return left + right; }
    int vertical() const { return top + bottom; }
    bool operator==(const RectOffset&) const = default;
};

class LayoutGroup : public Behaviour, public ILayoutElement {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    RectTransform* rectTransform() const;
    std::vector<RectTransform*> rectChildren() const;

    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;

    float minWidth() const override { return Totals(0).min; }
    float preferredWidth() const override { return Totals(0).preferred; }
    float flexibleWidth() const override { return Totals(0).flexible; }
    float minHeight() const override { return Totals(1).min; }
    float preferredHeight() const override { return Totals(1).preferred; }
    float flexibleHeight() const override { return Totals(1).flexible; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    LayoutGroup() = default;

    struct AxisTotals {
        float min = 0, preferred = 0, flexible = 0;
    };
    virtual AxisTotals Totals(int axis) const = 0;

    // 0 at the start of the axis (left, top), 1 at its end.
    float GetAlignmentOnAxis(int axis) const;
    // Where content of that size (padding excluded) starts along the axis.
    float GetStartOffset(int axis, float requiredSpaceWithoutPadding) const;
    // Anchors the child to the upper-left corner and places its edge at pos from that corner's
    // edge along the axis (with that size, when given).
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos);
    static void SetChildAlongAxis(RectTransform* child, int axis, float pos, float size);
};

}  // namespace engine
