#pragma once
// A dictionary the engine can store with a component: its pairs are mirrored
// into two parallel lists, `keys` and `values` (pair i is keys[i], values[i]).
//
// The engine's storage of component fields calls two steps:
// - OnBeforeSerialize: when the dictionary changed since the lists were last in
//   step with it (`dirty`), both lists are rebuilt from the pairs in enumeration
//   order; otherwise the lists keep what was loaded.
// - OnAfterDeserialize: the dictionary is emptied and, when both lists have the
//   same length, refilled from them in order (dirty afterwards, so the next store
//   rewrites the lists from the dictionary); with lists of different lengths it
//   stays empty and `dirty` is left as it was.
//
// Every change made through the dictionary marks it dirty, so a dictionary
// filled in code is not stored stale. Pairs enumerate in the order their keys
// were first added. Lists that repeat a key load as one pair: the key keeps its
// first place and takes the last value. Main thread only.

#include <cstddef>
#include <map>
#include <utility>
#include <vector>

template <class TKey, class TValue>
class SerializableDictionary {
public:
    using Pair = std::pair<TKey, TValue>;
    using const_iterator = typename std::vector<Pair>::const_iterator;

    // The stored form.
    std::vector<TKey> keys;
    std::vector<TValue> values;

    bool IsDirty() const { return dirty; }

    // ---- dictionary operations
    std::size_t Count() const { return m_Pairs.size(); }
    bool ContainsKey(const TKey& key) const { return m_Index.find(key) != m_Index.end(); }

    // Adds a new key; false (and nothing changes) when the key is present.
    bool Add(const TKey& key, TValue value) {
        if (ContainsKey(key)) return false;
        Insert(key, std::move(value));
        dirty = true;
        return true;
    }

    // Sets the value of a key, adding the key at the end when it is new.
    void Set(const TKey& key, TValue value) {
        Assign(key, std::move(value));
        dirty = true;
    }

    bool Remove(const TKey& key) {
        const auto it = m_Index.find(key);
        if (it == m_Index.end()) return false;
        const std::size_t at = it->second;
        m_Index.erase(it);
        m_Pairs.erase(m_Pairs.begin() + static_cast<std::ptrdiff_t>(at));
        for (auto& [k, index] : m_Index) {
            if (index > at) --index;
        }
        dirty = true;
        return true;
    }

    void Clear() {
        m_Pairs.clear();
        m_Index.clear();
        dirty = true;
    }

    // The value of a key, or null.
    const TValue* Find(const TKey& key) const {
        const auto it = m_Index.find(key);
        return it == m_Index.end() ? nullptr : &m_Pairs[it->second].second;
    }

    bool TryGetValue(const TKey& key, TValue& out) const {
        const TValue* found = Find(key);
        if (found == nullptr) return false;
        out = *found;
        return true;
    }

    const_iterator begin() const { return m_Pairs.begin(); }
    const_iterator end() const { return m_Pairs.end(); }

    // ---- the engine's storage steps
    void OnBeforeSerialize() {
        if (!dirty) return;
        keys.clear();
        values.clear();
        keys.reserve(m_Pairs.size());
        values.reserve(m_Pairs.size());
        for (const auto& [key, value] : m_Pairs) {
            keys.push_back(key);
            values.push_back(value);
        }
        dirty = false;
    }

    void OnAfterDeserialize() {
        m_Pairs.clear();
        m_Index.clear();
        if (keys.size() != values.size()) return;
        for (std::size_t i = 0; i < keys.size(); ++i) Assign(keys[i], values[i]);
        dirty = true;
    }

private:
    void Insert(const TKey& key, TValue value) {
        m_Index.emplace(key, m_Pairs.size());
        m_Pairs.emplace_back(key, std::move(value));
    }

    void Assign(const TKey& key, TValue value) {
        const auto it = m_Index.find(key);
        if (it == m_Index.end()) {
            Insert(key, std::move(value));
        } else {
            m_Pairs[it->second].second = std::move(value);
        }
    }

    bool dirty = false;
    std::vector<Pair> m_Pairs;
    std::map<TKey, std::size_t> m_Index;
};
