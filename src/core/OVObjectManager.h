#pragma once
// A bounded stack of idle plain objects that managers reuse instead of making a
// new one for every actor or bullet. The pool owns the idle objects; an object
// handed out belongs to the caller until it is put back. The bound limits only
// the idle objects kept, never the number handed out: an empty pool makes a new
// object. Main thread only.

#include <cstddef>
#include <memory>
#include <vector>

template <class T>
class OVObjectManager {
public:
    static constexpr int DefaultMaxNum = 5;

    OVObjectManager() : OVObjectManager(DefaultMaxNum, false) {}

    // With bInit and a positive maxNum the pool starts with maxNum new objects. A negative
    // maxNum keeps nothing.
    OVObjectManager(int maxNum, bool bInit) : m_MaxNum(maxNum < 0 ? 0 : maxNum) {
        m_Objects.reserve(static_cast<std::size_t>(m_MaxNum));
        if (bInit) {
            for (int i = 0; i < m_MaxNum; ++i) m_Objects.push_back(std::make_unique<T>());
        }
    }

    // The most recently returned idle object, or a new one when none is idle.
    std::unique_ptr<T> GetObject() {
        if (m_Objects.empty()) return std::make_unique<T>();
        std::unique_ptr<T> obj = std::move(m_Objects.back());
        m_Objects.pop_back();
        return obj;
    }

    // Keeps the object and answers true, or answers false for null or a full pool; a
    // refused object is destroyed when the argument goes.
    bool PutObject(std::unique_ptr<T> obj) {
        if (!obj || static_cast<int>(m_Objects.size()) >= m_MaxNum) return false;
        m_Objects.push_back(std::move(obj));
        return true;
    }

    int Count() const { return static_cast<int>(m_Objects.size()); }
    int MaxNum() const { return m_MaxNum; }

private:
    std::vector<std::unique_ptr<T>> m_Objects;
    int m_MaxNum;
};
