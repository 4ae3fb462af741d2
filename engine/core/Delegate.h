#pragma once
// Callbacks that carry an identity, so that a holder can detach exactly the
// callback it attached (event listeners, load callbacks), as a multicast
// delegate of the engine's class library does.

#include <atomic>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class Sig>
class Delegate;

template <class R, class... Args>
class Delegate<R(Args...)> {
public:
    Delegate() = default;
    Delegate(std::nullptr_t) {}

    // A new identity for every delegate made from a callable; copies share it.
    template <class F,
              class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Delegate> &&
                                       std::is_invocable_r_v<R, F&, Args...>>>
    Delegate(F&& f) : m_Fn(std::forward<F>(f)), m_Id(NextId()) {}

    R operator()(Args... args) const { return m_Fn(std::forward<Args>(args)...); }
    explicit operator bool() const { return static_cast<bool>(m_Fn); }
    std::uint64_t Id() const { return m_Id; }
    bool operator==(const Delegate& o) const { return m_Id == o.m_Id; }

private:
    static std::uint64_t NextId() {
        static std::atomic<std::uint64_t> s_next{0};
        return ++s_next;
    }
    std::function<R(Args...)> m_Fn;
    std::uint64_t m_Id = 0;
};

// An ordered list of delegates. Invocation walks a snapshot taken when it
// starts, so a handler that adds or removes handlers affects the next call.
// The list is shared until it changes (a change makes a new one), so that a
// snapshot, taken at every invocation, costs no copy.
template <class... Args>
class MulticastDelegate {
public:
    using Handler = Delegate<void(Args...)>;
    using List = std::vector<Handler>;

    MulticastDelegate& operator+=(const Handler& h) {
        if (!h) return *this;
        auto next = m_Handlers ? std::make_shared<List>(*m_Handlers) : std::make_shared<List>();
        next->push_back(h);
        m_Handlers = std::move(next);
        return *this;
    }
    // Removes the last occurrence of that identity, as a multicast delegate does.
    MulticastDelegate& operator-=(const Handler& h) {
        if (!m_Handlers) return *this;
        for (auto it = m_Handlers->rbegin(); it != m_Handlers->rend(); ++it) {
            if (*it == h) {
                auto next = std::make_shared<List>(*m_Handlers);
                next->erase(next->begin() + (std::distance(it, m_Handlers->rend()) - 1));
                m_Handlers = next->empty() ? nullptr : std::move(next);
                break;
            }
        }
        return *this;
    }
    bool Empty() const { return !m_Handlers || m_Handlers->empty(); }
    std::size_t Count() const { return m_Handlers ? m_Handlers->size() : 0; }
    void Clear() { m_Handlers.reset(); }
    // The handlers as they are now; later changes leave it as it is.
    std::shared_ptr<const List> Snapshot() const {
        static const std::shared_ptr<const List> s_None = std::make_shared<const List>();
        return m_Handlers ? m_Handlers : s_None;
    }

    void operator()(Args... args) const {
        const std::shared_ptr<const List> snapshot = m_Handlers;
        if (!snapshot) return;
        for (auto& h : *snapshot) h(args...);
    }

private:
    std::shared_ptr<const List> m_Handlers;
};

}  // namespace engine
