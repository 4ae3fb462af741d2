#pragma once
// A ring of pre-built events of one kind. NewEvent hands out the next slot (Init); the ring
// always advances, and a slot still queued somewhere (Work) yields a brand-new event instead,
// unpooled and not initialised, which is never reused. Unpooled events are kept alive by the
// pool until it goes, so a queue never holds a dangling one.

#include <memory>
#include <vector>

#include "actors/OVActorEvents.h"

template <class T>
class OVActorEventPool {
public:
    explicit OVActorEventPool(int maxNum) : m_MaxNum(maxNum < 1 ? 1 : maxNum) {
        m_Objects.reserve(static_cast<std::size_t>(m_MaxNum));
        for (int i = 0; i < m_MaxNum; ++i) m_Objects.push_back(std::make_unique<T>());
    }

    T* NewEvent() {
        T* e = m_Objects[static_cast<std::size_t>(index)].get();
        index = (index + 1) % m_MaxNum;
        if (e->Work) return MakeUnpooled();
        e->Init();
        return e;
    }

    int MaxNum() const { return m_MaxNum; }
    int Index() const { return index; }
    T* Slot(int i) const { return m_Objects[static_cast<std::size_t>(i)].get(); }
    // Slots handed out and not yet dispatched or released.
    int BusyCount() const {
        int n = 0;
        for (auto& o : m_Objects) n += o->Work ? 1 : 0;
        return n;
    }
    std::size_t UnpooledCount() const { return m_Unpooled.size(); }

private:
    T* MakeUnpooled() {
        // Dispatched or released unpooled events are dropped when the next one is made; no queue
        // holds them any more (a queue lets go of an event when it dispatches or releases it).
        // Not during a dispatch walk, whose queue may still list an entry it has dispatched.
        if (OVActorEvents::WalkDepth() == 0)
            std::erase_if(m_Unpooled, [](const std::unique_ptr<T>& u) { return u->Spent(); });
        m_Unpooled.push_back(std::make_unique<T>());
        return m_Unpooled.back().get();
    }

    std::vector<std::unique_ptr<T>> m_Objects;
    std::vector<std::unique_ptr<T>> m_Unpooled;
    int m_MaxNum;
    int index = 0;
};
