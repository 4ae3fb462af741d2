#pragma once
// The rectangle of a UI object, kept beside its Transform (the engine's Transform is not
// subclassed here): anchors and pivot as fractions, the pivot's position relative to the
// anchors (anchoredPosition) and the size beyond the anchors' span (sizeDelta).
//
// The rectangle's geometry lives in the Transform's local position: the pivot sits at the
// anchor reference point (the pivot's fraction between the anchors, inside the parent's
// rectangle) plus anchoredPosition. Every read and write brings the two in line: when code moved
// the Transform directly (SetLocalPosition, SetParent keeping the world position), the move wins
// and anchoredPosition follows it; otherwise the local position follows anchoredPosition and the
// parent's current rectangle. Changing a rectangle's size, anchors or pivot brings its
// descendants in line at once. A parent without a RectTransform counts as an empty rectangle at
// its origin. Z is never touched.

#include <array>

#include "engine/render/Rect.h"
#include "engine/render/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"

namespace engine {

class GameObject;

class RectTransform final : public Component {
public:
    enum class Axis { Horizontal = 0, Vertical = 1 };
    enum class Edge { Left = 0, Right = 1, Top = 2, Bottom = 3 };

    RectTransform() = default;

    // The object's rect transform, added when missing; null for null or a destroyed object.
    static RectTransform* Of(GameObject* go);
    static RectTransform* Of(Transform* t);
    // The parent object's rect transform, or null.
    RectTransform* parentRect() const;

    Vector2 anchorMin() const;
    void SetAnchorMin(const Vector2& v);
    Vector2 anchorMax() const;
    void SetAnchorMax(const Vector2& v);
    void SetAnchors(const Vector2& min, const Vector2& max);
    Vector2 pivot() const;
    void SetPivot(const Vector2& v);
    Vector2 anchoredPosition() const;
    void SetAnchoredPosition(const Vector2& v);
    Vector2 sizeDelta() const;
    void SetSizeDelta(const Vector2& v);
    // The lower-left and upper-right corners relative to the lower-left and upper-right anchors.
    Vector2 offsetMin() const;
    void SetOffsetMin(const Vector2& v);
    Vector2 offsetMax() const;
    void SetOffsetMax(const Vector2& v);

    // In the object's local space: x, y the lower-left corner (-pivot × size).
    Rect rect() const;
    // Bottom left, top left, top right, bottom right; local or world space.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;
    void GetWorldCorners(Vector3 out[4]) const;

    // sizeDelta along the axis such that the rectangle has that size with the anchors it has.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // Anchors to that parent edge, inset from it by inset, with that size along the edge's axis.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

    // Brings this rectangle and every one below it in line with their Transforms now.
    void ForceUpdateRectTransforms();

private:
    friend class Canvas;
    // Brings this rectangle in line (see above). SyncIn also answers the parent's rectangle, which
    // it reads unless given.
    void Sync() const;
    Rect SyncIn(const Rect* parentRect) const;
    // This rectangle inside a parent of that rectangle.
    Rect RectIn(const Rect& parentRect) const;
    Vector2 AnchorReference(const Rect& parentRect) const;
    Rect ParentRectValue() const;
    void PropagateToChildren() const;
    // Every rectangle below, which lies inside this one of that rectangle.
    void PropagateDown(const Rect& mine) const;
    // The canvas update's share for a root canvas's rectangle: brings it in line with the screen,
    // then the rectangles below it that changed since the last update, and clears the tree's marks.
    // Answers whether anything in the tree had changed.
    bool UpdateChangedTree();
    void UpdateMarkedBelow(const Rect& mine) const;
    template <class F>
    void Change(F&& mutate, bool resizes);

    Vector2 m_AnchorMin{0.5f, 0.5f};
    Vector2 m_AnchorMax{0.5f, 0.5f};
    Vector2 m_Pivot{0.5f, 0.5f};
    Vector2 m_SizeDelta{100, 100};
    mutable Vector2 m_AnchoredPosition;
    mutable Vector2 m_WrittenLocal;
    mutable bool m_Written = false;
    mutable bool m_Syncing = false;
};

}  // namespace engine
