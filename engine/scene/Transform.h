#pragma once
// Position, rotation and scale of a GameObject relative to its parent, and the
// hierarchy itself (ordered children). World values compose the parent chain
// (translation, rotation, scale); lossyScale ignores the skew a rotated parent
// with non-uniform scale would add, as the engine's does.

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

namespace engine {

class Transform final : public Component {
public:
    Transform* parent() const { return m_Parent; }
    Transform* GetParent() const { return m_Parent; }
    // Null makes it a root of the scene it is in. worldPositionStays keeps world position, rotation and
    // (as far as it can) scale; otherwise the local values are kept. Parenting to itself or a descendant
    // is refused.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;

    int childCount() const { return static_cast<int>(m_Children.size()); }
    Transform* GetChild(int index) const;
    // A child by name or "a/b/c" path of names below this transform; inactive children are found too.
    Transform* Find(std::string_view path) const;
    // True for this transform and for every descendant of parent.
    bool IsChildOf(const Transform* parent) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();

    Vector3 localPosition() const { return m_LocalPosition; }
    void SetLocalPosition(const Vector3& p);
    Quaternion localRotation() const { return m_LocalRotation; }
    void SetLocalRotation(const Quaternion& q) {
        m_LocalRotation = q;
        LocalChanged();
    }
    Vector3 localScale() const { return m_LocalScale; }
    void SetLocalScale(const Vector3& s) {
        m_LocalScale = s;
        LocalChanged();
    }

    Vector3 position() const;
    void SetPosition(const Vector3& world);
    Quaternion rotation() const;
    void SetRotation(const Quaternion& world);
    Vector3 lossyScale() const;
    // Euler angles of the rotation (Z, then X, then Y), each read in [0, 360).
    Vector3 localEulerAngles() const { return m_LocalRotation.eulerAngles(); }
    void SetLocalEulerAngles(const Vector3& e) { SetLocalRotation(Quaternion::Euler(e)); }
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    // The world directions of the local axes.
    Vector3 forward() const { return rotation() * Vector3::forward(); }
    Vector3 up() const { return rotation() * Vector3::up(); }
    Vector3 right() const { return rotation() * Vector3::right(); }
    // Turns the transform so its forward axis is the direction (up kept as near world up as it
    // allows); a zero direction changes nothing.
    void SetForward(const Vector3& direction);

    enum class Space { World = 0, Self = 1 };
    // Turns by degrees about the axis, given in the transform's own axes (Self) or the world's.
    void Rotate(const Vector3& axis, float degrees, Space relativeTo = Space::Self);

    // Turns the transform so its forward axis points at the world point, its up axis as near
    // worldUp as the forward allows. A point at the transform's own position changes nothing.
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up());
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up()) { LookAt(target.position(), worldUp); }

    // Local point to world point, and back.
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;

    // Marks for the canvas update, which brings only the trees that changed up to date: something
    // here changed that can move or resize rectangles or change a layout (the position, the parent,
    // the order of children, the activity, the components or their settings), and every ancestor
    // learns that something below it did. Moves, re-parenting, sibling order, activity, added and
    // destroyed components and enabled flags mark themselves; UI components mark the rest.
    void MarkLayoutDirty();
    // Marked here or below.
    bool IsLayoutDirty() const { return m_LayoutMarks != 0; }
    bool IsLayoutDirtyHere() const { return (m_LayoutMarks & kMarkedHere) != 0; }
    // Clears the marks of this transform and of every marked one below it.
    void ClearLayoutMarks();

private:
    friend class GameObject;
    Transform() = default;

    // A local value changed: the positions kept below the root that depend on it are dropped (a
    // root's own values are in none of them).
    void LocalChanged() {
        if (m_Parent) ForgetInRoot();
    }
    // Drops the kept position of this transform and of every one below it.
    void ForgetInRoot();
    // The local position carried through the parents up to, not including, the root: the point
    // the root's own TransformPoint turns into the world position.
    Vector3 InRoot() const;

    static constexpr std::uint8_t kMarkedHere = 1;
    static constexpr std::uint8_t kMarkedBelow = 2;

    // Declared in the order position() reads them: a transform below a root reads its parent link
    // and its kept point, the root its parent link and its local values, so each reads one span.
    Transform* m_Parent = nullptr;
    // InRoot, kept for the next position() until a local value below the root, the parent or the
    // root changes. Whenever it is kept, it is kept for every ancestor below the root too, so
    // dropping stops at a transform below a root whose value is already gone.
    mutable bool m_InRootKept = false;
    // Every transform with a mark has kMarkedBelow on all its ancestors.
    std::uint8_t m_LayoutMarks = 0;
    mutable Vector3 m_InRoot;
    mutable const Transform* m_Root = nullptr;  // the root it was carried to
    Vector3 m_LocalPosition;
    Quaternion m_LocalRotation;
    Vector3 m_LocalScale{1, 1, 1};
    std::vector<Transform*> m_Children;
};

}  // namespace engine
