#pragma once
// Remembers the values of plain settings fields as a reader last saw them, so that a field
// written directly (no setter to say so) is noticed at the next look.

#include <optional>
#include <tuple>

namespace engine {

template <class... T>
class FieldWatch {
public:
    // Whether the values differ from those of the last call; true on the first.
    bool Changed(const T&... now) {
        if (m_Seen && *m_Seen == std::tie(now...)) return false;
        m_Seen.emplace(now...);
        return true;
    }

private:
    std::optional<std::tuple<T...>> m_Seen;
};

}  // namespace engine
