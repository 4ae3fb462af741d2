#pragma once
// A weak handle to an engine object. It reads as null once the object has been
// destroyed, and stays safe to read after the object's memory is released,
// because it only trusts the shared liveness flag.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* obj) : m_Ptr(obj), m_Life(obj ? static_cast<const Object*>(obj)->LifeToken() : nullptr) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    T* Get() const { return m_Life && m_Life->alive ? m_Ptr : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    // Two handles are equal when they reach the same live object; every dead handle equals null.
    bool operator==(const Ref& other) const { return Get() == other.Get(); }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }
    void Reset() {
        m_Ptr = nullptr;
        m_Life.reset();
    }

private:
    T* m_Ptr = nullptr;
    Object::LifeHandle m_Life;
};

// Visits the live objects of a copy of list, so that a visit may add or remove some; the copy is
// made in kept, a buffer that lasts from call to call, so a step over the objects allocates nothing
// once the buffer has grown. A visit that runs the same step again takes a buffer of its own.
// While the engine defers releasing memory (Object::ReleaseDeferred) the copy holds plain pointers,
// which stay readable, and a visit skips those no longer alive, as a handle would read them; so the
// step touches no handle's shared flag.
template <class T, class List, class Visit>
void VisitSnapshot(std::vector<Ref<T>>& kept, const List& list, Visit&& visit) {
    if (Object::ReleaseDeferred()) {
        static std::vector<T*> s_kept;
        std::vector<T*> snapshot = std::move(s_kept);
        snapshot.assign(list.begin(), list.end());
        for (T* t : snapshot)
            if (t && static_cast<const Object*>(t)->IsAlive()) visit(t);
        snapshot.clear();
        s_kept = std::move(snapshot);
        return;
    }
    std::vector<Ref<T>> snapshot = std::move(kept);
    snapshot.assign(list.begin(), list.end());
    for (auto& ref : snapshot)
        if (T* t = ref.Get()) visit(t);
    snapshot.clear();
    kept = std::move(snapshot);
}

}  // namespace engine
