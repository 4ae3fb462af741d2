/*
 * Keeps each UI rectangle and its Transform's local x and y in agreement. Reads go through Sync or
 * SyncIn, which compare the local position with the one last written to tell whether the Transform
 * was moved from outside. Writes go through Change, which syncs on both sides of the edit, marks
 * the layout dirty and, for edits that affect size, pushes the new rectangle down the tree. The
 * canvas update uses the dirty marks to walk just the changed branches.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <iterator>

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIComponentTypes.h"

namespace engine {

namespace {
// The UI types travel in bundles whenever this layer is linked in.
const bool s_registered = (RegisterUIComponentTypes(), true);
}  // namespace

RectTransform* RectTransform::Of(GameObject* go) {
    if (!go || !go->IsAlive()) return nullptr;
    if (RectTransform* rt = go->GetComponent<RectTransform>()) return rt;
    RectTransform* rt = go->AddComponent<RectTransform>();
    // Children placed while this object had no rectangle were placed against none: their anchors
    // now measure from this one, as they do in a copy of the tree.
    rt->PropagateToChildren();
    return rt;
}

RectTransform* RectTransform::Of(Transform* t) { return t ? Of(t->GetGameObject()) : nullptr; }

RectTransform* RectTransform::parentRect() const {
    Transform* t = GetTransform();
    Transform* p = t ? t->parent() : nullptr;
    return p ? p->GetGameObject()->GetComponent<RectTransform>() : nullptr;
}

// The parent's rect() syncs the parent, which asks its own parent in turn, so a read brings the
// chain above in line up to the first object without a rectangle.
Rect RectTransform::ParentRectValue() const {
    RectTransform* p = parentRect();
    return p ? p->rect() : Rect{};
}

// With a parent from x = -400, 800 wide, anchors at 0.25 and 0.75 and pivot 0, the reference is
// -400 + 800 * 0.25 = -200.
Vector2 RectTransform::AnchorReference(const Rect& pr) const {
    return {pr.x + pr.width * (m_AnchorMin.x + (m_AnchorMax.x - m_AnchorMin.x) * m_Pivot.x),
            pr.y + pr.height * (m_AnchorMin.y + (m_AnchorMax.y - m_AnchorMin.y) * m_Pivot.y)};
}

void RectTransform::Sync() const {
    if (m_Syncing || !GetGameObject()) return;
    SyncIn(nullptr);
}

Rect RectTransform::SyncIn(const Rect* parentRect) const {
    // A call made while this rectangle is being synced, as by the canvas drive below, gets the
    // parent's rectangle and changes nothing.
    if (m_Syncing || !GetGameObject()) return parentRect ? *parentRect : ParentRectValue();
    m_Syncing = true;
    bool resized = false;
    if (Canvas* c = GetComponent<Canvas>(); c && c->DrivesRect())
        resized = c->DriveRect(const_cast<RectTransform&>(*this));
    Transform* t = GetTransform();
    // The parent's rectangle is read after the drive, which never changes the parent.
    const Rect pr = parentRect ? *parentRect : ParentRectValue();
    const Vector2 ref = AnchorReference(pr);
    Vector3 local = t->localPosition();
    // The first sync, or a local position other than the one last written, takes the Transform as
    // the truth. With the reference at 5 and the Transform moved from 10 to 30, anchoredPosition
    // becomes 25.
    if (!m_Written || local.x != m_WrittenLocal.x || local.y != m_WrittenLocal.y) {
        m_AnchoredPosition = {local.x - ref.x, local.y - ref.y};
    } else {
        local.x = ref.x + m_AnchoredPosition.x;
        local.y = ref.y + m_AnchoredPosition.y;
        // Nothing is written when the position already agrees, so a mere read leaves the Transform
        // alone.
        if (!(local == t->localPosition())) t->SetLocalPosition(local);
    }
    m_WrittenLocal = {local.x, local.y};
    m_Written = true;
    m_Syncing = false;
    // Waits until the flag is cleared, because this calls rect() and so enters SyncIn again. That
    // nested call drives the canvas once more, and the recursion ends when DriveRect reports no
    // further change.
    if (resized) PropagateToChildren();
    return pr;
}

// In a parent 800 wide with anchors 0 and 1, a sizeDelta of -20 gives a width of 780, and pivot
// 0.5 puts the left edge at -390.
Rect RectTransform::RectIn(const Rect& pr) const {
    const float w = pr.width * (m_AnchorMax.x - m_AnchorMin.x) + m_SizeDelta.x;
    const float h = pr.height * (m_AnchorMax.y - m_AnchorMin.y) + m_SizeDelta.y;
    return {-m_Pivot.x * w, -m_Pivot.y * h, w, h};
}

void RectTransform::PropagateToChildren() const { PropagateDown(rect()); }

// Top-down, each child synced inside the rectangle its parent just got, so nothing below reads
// back up the chain.
void RectTransform::PropagateDown(const Rect& mine) const {
    Transform* t = GetTransform();
    if (!t) return;
    for (int i = 0; i < t->childCount(); ++i) {
        GameObject* child = t->GetChild(i)->GetGameObject();
        if (RectTransform* rt = child ? child->GetComponent<RectTransform>() : nullptr) {
            rt->SyncIn(&mine);
            rt->PropagateDown(rt->RectIn(mine));
        }
    }
}

bool RectTransform::UpdateChangedTree() {
    // Runs before the dirty test because the canvas drive inside it may resize this rectangle.
    const Rect pr = SyncIn(nullptr);
    Transform* t = GetTransform();
    if (!t || !t->IsLayoutDirty()) return false;
    // A rectangle that did not change, below a parent that did not, is in line already: only the
    // marked paths are walked, and a marked object brings its whole subtree in line.
    const Rect mine = RectIn(pr);
    // A mark on this object itself means everything below may have moved; otherwise the marks lie
    // deeper.
    if (t->IsLayoutDirtyHere())
        PropagateDown(mine);
    else
        UpdateMarkedBelow(mine);
    t->ClearLayoutMarks();
    return true;
}

void RectTransform::UpdateMarkedBelow(const Rect& mine) const {
    Transform* t = GetTransform();
    for (int i = 0; i < t->childCount(); ++i) {
        Transform* ct = t->GetChild(i);
        // An unmarked child has no marked descendant either, so its branch is skipped whole.
        if (!ct->IsLayoutDirty()) continue;
        RectTransform* rt = ct->GetGameObject()->GetComponent<RectTransform>();
        if (!rt) continue;  // rectangles below a plain object have no parent rectangle to follow
        rt->SyncIn(&mine);
        const Rect r = rt->RectIn(mine);
        if (ct->IsLayoutDirtyHere())
            rt->PropagateDown(r);
        else
            rt->UpdateMarkedBelow(r);
    }
}

template <class F>
void RectTransform::Change(F&& mutate, bool resizes) {
    // Takes in a pending move of the Transform first. Without it, the sync after the edit would
    // see that move and overwrite a newly set anchoredPosition.
    Sync();
    const Vector2 before[5] = {m_AnchorMin, m_AnchorMax, m_Pivot, m_SizeDelta, m_AnchoredPosition};
    mutate();
    Sync();
    const Vector2 after[5] = {m_AnchorMin, m_AnchorMax, m_Pivot, m_SizeDelta, m_AnchoredPosition};
    // Setting values that are already there leaves the tree unmarked.
    if (!std::equal(std::begin(before), std::end(before), std::begin(after)))
        if (Transform* t = GetTransform()) t->MarkLayoutDirty();
    // A change of anchoredPosition alone skips this: children are placed in this object's local
    // space, where its rectangle stays the same.
    if (resizes) PropagateToChildren();
}

Vector2 RectTransform::anchorMin() const {
    Sync();
    return m_AnchorMin;
}
void RectTransform::SetAnchorMin(const Vector2& v) {
    Change([&] { m_AnchorMin = v; }, true);
}
Vector2 RectTransform::anchorMax() const {
    Sync();
    return m_AnchorMax;
}
void RectTransform::SetAnchorMax(const Vector2& v) {
    Change([&] { m_AnchorMax = v; }, true);
}
void RectTransform::SetAnchors(const Vector2& min, const Vector2& max) {
    Change(
        [&] {
            m_AnchorMin = min;
            m_AnchorMax = max;
        },
        true);
}
Vector2 RectTransform::pivot() const {
    Sync();
    return m_Pivot;
}
void RectTransform::SetPivot(const Vector2& v) {
    Change([&] { m_Pivot = v; }, true);
}
Vector2 RectTransform::anchoredPosition() const {
    Sync();
    return m_AnchoredPosition;
}
void RectTransform::SetAnchoredPosition(const Vector2& v) {
    Change([&] { m_AnchoredPosition = v; }, false);
}
Vector2 RectTransform::sizeDelta() const {
    Sync();
    return m_SizeDelta;
}
void RectTransform::SetSizeDelta(const Vector2& v) {
    Change([&] { m_SizeDelta = v; }, true);
}

Vector2 RectTransform::offsetMin() const {
    Sync();
    return m_AnchoredPosition - Vector2::Scale(m_SizeDelta, m_Pivot);
}

// Moves the lower-left corner and keeps the upper-right one. On one axis with position 0, size 100
// and pivot 0.5, going from -50 to -30 gives offset 20, size 80 and position 10, so the far edge
// stays at 10 + 40 = 50.
void RectTransform::SetOffsetMin(const Vector2& v) {
    Change(
        [&] {
            const Vector2 offset = v - (m_AnchoredPosition - Vector2::Scale(m_SizeDelta, m_Pivot));
            m_SizeDelta = m_SizeDelta - offset;
            m_AnchoredPosition = m_AnchoredPosition + Vector2::Scale(offset, Vector2{1, 1} - m_Pivot);
        },
        true);
}

Vector2 RectTransform::offsetMax() const {
    Sync();
    return m_AnchoredPosition + Vector2::Scale(m_SizeDelta, Vector2{1, 1} - m_Pivot);
}

// The mirror case: from 50 to 70 gives size 120 and position 10, and the near edge stays at 10 -
// 60 = -50.
void RectTransform::SetOffsetMax(const Vector2& v) {
    Change(
        [&] {
            const Vector2 offset = v - (m_AnchoredPosition + Vector2::Scale(m_SizeDelta, Vector2{1, 1} - m_Pivot));
            m_SizeDelta = m_SizeDelta + offset;
            m_AnchoredPosition = m_AnchoredPosition + Vector2::Scale(offset, m_Pivot);
        },
        true);
}

Rect RectTransform::rect() const { return RectIn(SyncIn(nullptr)); }

std::array<Vector3, 4> RectTransform::GetLocalCorners() const {
    const Rect r = rect();
    return {Vector3{r.xMin(), r.yMin(), 0}, Vector3{r.xMin(), r.yMax(), 0}, Vector3{r.xMax(), r.yMax(), 0},
            Vector3{r.xMax(), r.yMin(), 0}};
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    std::array<Vector3, 4> c = GetLocalCorners();
    Transform* t = GetTransform();
    // The corners were read through rect(), so this Transform is already in line when it maps
    // them.
    for (Vector3& p : c) p = t->TransformPoint(p);
    return c;
}

void RectTransform::GetWorldCorners(Vector3 out[4]) const {
    const auto c = GetWorldCorners();
    for (int i = 0; i < 4; ++i) out[i] = c[i];
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int a = static_cast<int>(axis);
    const Rect pr = ParentRectValue();
    Change(
        [&] {
            const float parentSize = a == 0 ? pr.width : pr.height;
            // The anchors' span supplies part of the size: with a parent 800 wide, anchors 0.25
            // and 0.75 and a wanted size of 500, sizeDelta is 500 - 400 = 100.
            m_SizeDelta[a] = size - parentSize * (m_AnchorMax[a] - m_AnchorMin[a]);
        },
        true);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int axis = (edge == Edge::Top || edge == Edge::Bottom) ? 1 : 0;
    const bool end = edge == Edge::Top || edge == Edge::Right;
    Change(
        [&] {
            const float anchorValue = end ? 1.0f : 0.0f;
            m_AnchorMin[axis] = anchorValue;
            m_AnchorMax[axis] = anchorValue;
            m_SizeDelta[axis] = size;
            // Puts the near edge at the inset whatever the pivot. For the right edge with inset
            // 10, size 100 and pivot 0.5, the pivot lands at -10 - 50 = -60 from the edge, so the
            // rectangle spans -110 to -10.
            m_AnchoredPosition[axis] = end ? -inset - size * (1 - m_Pivot[axis]) : inset + size * m_Pivot[axis];
        },
        true);
}

void RectTransform::ForceUpdateRectTransforms() {
    Sync();
    PropagateToChildren();
}

}  // namespace engine
