/*
 * Keeps the transform tree and converts between local and world placement. Rotation and scale are
 * composed up the parent chain on each call, while position() goes through InRoot, which keeps the
 * point carried to just below the root until ForgetInRoot drops it. Changes to position, sibling
 * order or parent also leave layout marks that climb to the ancestors. SetParent joins these
 * parts: it captures world values, drops kept points, relinks, and then restores placement and
 * activity.
 */
#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

namespace engine {

namespace {
// A zero divisor gives 0 instead of infinity or NaN, so an axis flattened by zero scale comes back
// as 0.
float SafeDiv(float a, float b) { return b == 0.0f ? 0.0f : a / b; }
Vector3 SafeDiv(const Vector3& a, const Vector3& b) {
    return {SafeDiv(a.x, b.x), SafeDiv(a.y, b.y), SafeDiv(a.z, b.z)};
}
}  // namespace

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->m_Parent) t = t->m_Parent;
    return const_cast<Transform*>(t);
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return m_Children[static_cast<std::size_t>(index)];
}

// Takes the first living child that matches at each level and never backtracks: if two children
// are named "a" and only the second has "b", "a/b" gives null. Empty parts are skipped, so "a//b"
// equals "a/b", and a path with no names gives null.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (name.empty()) continue;
        const Transform* next = nullptr;
        for (Transform* c : cur->m_Children) {
            if (c->IsAlive() && c->GetGameObject()->GetName() == name) {
                next = c;
                break;
            }
        }
        if (!next) return nullptr;
        cur = next;
    }
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* parent) const {
    if (!parent) return false;
    for (const Transform* t = this; t; t = t->m_Parent)
        if (t == parent) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    if (m_Parent) {
        auto& c = m_Parent->m_Children;
        return static_cast<int>(std::find(c.begin(), c.end(), this) - c.begin());
    }
    const Scene& s = GetGameObject()->GetScene();
    return static_cast<int>(std::find(s.m_Roots.begin(), s.m_Roots.end(), GetGameObject()) - s.m_Roots.begin());
}

namespace {
// The index is the place in the list after the item has been taken out. In [A, B, C], moving A to
// 1 gives [B, A, C]; moving it to 3 is clamped to 2 and gives [B, C, A].
template <class T>
void MoveTo(std::vector<T*>& list, T* item, int index) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    list.erase(it);
    const int n = static_cast<int>(list.size());
    const int at = index < 0 ? 0 : (index > n ? n : index);
    list.insert(list.begin() + at, item);
}
}  // namespace

void Transform::SetSiblingIndex(int index) {
    MarkLayoutDirty();
    if (m_Parent) {
        MoveTo(m_Parent->m_Children, this, index);
    } else {
        MoveTo(GetGameObject()->GetScene().m_Roots, GetGameObject(), index);
    }
}

void Transform::SetAsLastSibling() {
    SetSiblingIndex(m_Parent ? m_Parent->childCount() : GetGameObject()->GetScene().rootCount());
}

// Scales, rotates, then translates, one parent at a time. With position (1, 0, 0), no rotation,
// scale 2 and no parent, (3, 0, 0) becomes (7, 0, 0).
Vector3 Transform::TransformPoint(const Vector3& local) const {
    const Vector3 inParent = m_LocalPosition + m_LocalRotation * Vector3::Scale(m_LocalScale, local);
    return m_Parent ? m_Parent->TransformPoint(inParent) : inParent;
}

// Undoes the steps in reverse, starting from the root: (7, 0, 0) in that example gives (7 - 1) / 2
// = 3 on x.
Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    const Vector3 inParent = m_Parent ? m_Parent->InverseTransformPoint(world) : world;
    return SafeDiv(Quaternion::Inverse(m_LocalRotation) * (inParent - m_LocalPosition), m_LocalScale);
}

void Transform::SetLocalPosition(const Vector3& p) {
    // An unchanged position keeps the carried points and leaves no layout mark.
    if (p == m_LocalPosition) return;
    m_LocalPosition = p;
    LocalChanged();
    MarkLayoutDirty();
}

void Transform::ForgetInRoot() {
    // A root keeps nothing of its own while the transforms below it may keep theirs.
    if (m_Parent && !m_InRootKept) return;
    m_InRootKept = false;
    for (Transform* child : m_Children) child->ForgetInRoot();
}

Vector3 Transform::InRoot() const {
    // The same steps, in the same order, as TransformPoint through the parents, so the world
    // position made from it is the very same.
    if (m_InRootKept) return m_InRoot;
    const Transform* parent = m_Parent;
    // Only the position is kept, not the parents' rotation and scale, so the loop below still
    // walks the whole chain: for R > A > B > C, C's point passes through B and A and stops at R.
    if (parent->m_Parent) parent->InRoot();  // kept first, so that dropping may stop early
    Vector3 v = m_LocalPosition;
    const Transform* t = parent;
    for (; t->m_Parent; t = t->m_Parent)
        v = t->m_LocalPosition + t->m_LocalRotation * Vector3::Scale(t->m_LocalScale, v);
    m_InRoot = v;
    m_Root = t;
    m_InRootKept = true;
    return v;
}

void Transform::MarkLayoutDirty() {
    m_LayoutMarks |= kMarkedHere;
    // An ancestor that already has the mark has it on all its own ancestors too, so the climb can
    // stop there.
    for (Transform* t = m_Parent; t && !(t->m_LayoutMarks & kMarkedBelow); t = t->m_Parent)
        t->m_LayoutMarks |= kMarkedBelow;
}

void Transform::ClearLayoutMarks() {
    // No marks here means none below, so the whole branch is skipped.
    if (!m_LayoutMarks) return;
    m_LayoutMarks = 0;
    for (Transform* child : m_Children) child->ClearLayoutMarks();
}

Vector3 Transform::position() const {
    if (!m_Parent) return m_LocalPosition;
    // What the chain of TransformPoint calls ends with: the root's step on the point below it.
    const Vector3 v = InRoot();
    // Read after InRoot, which sets it. The root's values are applied fresh, so moving a root need
    // not drop any kept point.
    const Transform* root = m_Root;
    return root->m_LocalPosition + root->m_LocalRotation * Vector3::Scale(root->m_LocalScale, v);
}

void Transform::SetPosition(const Vector3& world) {
    SetLocalPosition(m_Parent ? m_Parent->InverseTransformPoint(world) : world);
}

Quaternion Transform::rotation() const { return m_Parent ? m_Parent->rotation() * m_LocalRotation : m_LocalRotation; }

void Transform::SetRotation(const Quaternion& world) {
    // World rotation is parent times local, so the local one is the parent's inverse times world.
    m_LocalRotation = m_Parent ? Quaternion::Inverse(m_Parent->rotation()) * world : world;
    LocalChanged();
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    const Vector3 forward = worldPosition - position();
    if (forward.magnitude() < Vector3::kNormalizeEpsilon) return;
    SetRotation(Quaternion::LookRotation(forward, worldUp));
}

void Transform::SetForward(const Vector3& direction) {
    if (direction.magnitude() < Vector3::kNormalizeEpsilon) return;
    SetRotation(Quaternion::LookRotation(direction, Vector3::up()));
}

void Transform::Rotate(const Vector3& axis, float degrees, Space relativeTo) {
    if (axis.magnitude() < Vector3::kNormalizeEpsilon) return;
    if (relativeTo == Space::Self) {
        // Multiplying on the right turns about the transform's own axes; the world case multiplies
        // on the left and lets SetRotation convert back to local.
        m_LocalRotation = m_LocalRotation * Quaternion::AngleAxis(degrees, axis);
        LocalChanged();
    } else {
        const Quaternion world = rotation();
        SetRotation(Quaternion::AngleAxis(degrees, axis) * world);
    }
}

Vector3 Transform::lossyScale() const {
    return m_Parent ? Vector3::Scale(m_Parent->lossyScale(), m_LocalScale) : m_LocalScale;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    GameObject* go = GetGameObject();
    if (!IsAlive() || !go || go->m_Destroying || parent == m_Parent) return;
    // IsChildOf also answers true for the transform itself, so this covers parenting to itself.
    if (parent && (!parent->IsAlive() || parent->GetGameObject()->m_Destroying || parent->IsChildOf(this))) {
        Engine::LogError("SetParent refused for '" + go->GetName() + "': the new parent is gone or below it");
        return;
    }
    Engine::DispatchScope scope;
    // World values, activity and scene are read while the old links still stand, since they may
    // depend on the old parent.
    const Vector3 worldPos = position();
    const Quaternion worldRot = rotation();
    const Vector3 worldScale = lossyScale();
    const bool wasActive = go->ActiveInHierarchy();
    Scene& scene = go->GetScene();

    if (m_Parent) {
        m_Parent->MarkLayoutDirty();
        auto& siblings = m_Parent->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    } else {
        scene.m_Roots.erase(std::remove(scene.m_Roots.begin(), scene.m_Roots.end(), go), scene.m_Roots.end());
    }
    // Roots change below the old root and the new one.
    ForgetInRoot();
    m_Parent = parent;
    if (parent) {
        parent->m_Children.push_back(this);
    } else {
        go->m_SceneHandle = scene.handle;
        scene.m_Roots.push_back(go);
    }
    go->RefreshActiveInHierarchy();
    // After relinking, so the mark climbs the new ancestors; the old parent was marked before the
    // detach.
    MarkLayoutDirty();

    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        // World scale 6 under a parent of 2 gives a local 3.
        m_LocalScale = parent ? SafeDiv(worldScale, parent->lossyScale()) : worldScale;
        LocalChanged();
    }
    const bool nowActive = go->ActiveInHierarchy();
    // Last, so whatever it runs finds the links and local values settled.
    if (nowActive != wasActive) go->PropagateActivation(nowActive);
}

}  // namespace engine
