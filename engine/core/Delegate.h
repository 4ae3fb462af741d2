#pragma once
// Callbacks that carry an identity, so that a holder can detach exactly the
// callback it attached (event listeners, load callbacks), as a multicast
// delegate of the engine's class library does.

#include <atomic>
#include <cstdint>
#include <functional>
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
template <class... Args>
class MulticastDelegate {
public:
    using Handler = Delegate<void(Args...)>;

    MulticastDelegate& operator+=(const Handler& h) {
        if (h) m_Handlers.push_back(h);
        return *this;
    }
    // Removes the last occurrence of that identity, as a multicast delegate does.
    MulticastDelegate& operator-=(const Handler& h) {
        for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it) {
            if (*it == h) {
                m_Handlers.erase(std::next(it).base());
                break;
            }
        }
        return *this;
    }
    bool Empty() const { return m_Handlers.empty(); }
    std::size_t Count() const { return m_Handlers.size(); }
    void Clear() { m_Handlers.clear(); }
    std::vector<Handler> Snapshot() const { return m_Handlers; }

    void operator()(Args... args) const {
        auto snapshot = m_Handlers;
        for (auto& h : snapshot) h(args...);
    }

private:
    std::vector<Handler> m_Handlers;
};

}  // namespace engine
