/*
 * Measures how deeply JSON nests, either in raw text by counting brackets or in a parsed value by
 * walking it with an explicit stack. Both stop as soon as the limit is passed.
 */
#include "engine/assets/JsonChecks.h"

#include <utility>
#include <vector>

namespace engine::jsonchecks {

std::size_t NestingDepth(std::string_view text, std::size_t limit) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    bool inText = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Inside a text only a backslash or a closing quote matters, so ["a\"]"] has depth 1.
        if (inText) {
            if (c == '\\')
                ++i;  // the escaped character cannot end the text
            else if (c == '"')
                inText = false;
            continue;
        }
        switch (c) {
            case '"':
                inText = true;
                break;
            case '[':
            case '{':
                if (++depth > deepest) {
                    deepest = depth;
                    if (deepest > limit) return deepest;
                }
                break;
            case ']':
            case '}':
                // A stray closing bracket must not wrap the unsigned counter: "]][" still gives 1.
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return deepest;
}

bool DepthAtMost(const nlohmann::json& value, std::size_t limit) {
    // (value, its depth) for every array or object still to look into.
    std::vector<std::pair<const nlohmann::json*, std::size_t>> pending;
    if (value.is_structured()) pending.emplace_back(&value, 1);
    while (!pending.empty()) {
        // The pair is copied out because pop_back destroys the element and emplace_back may move
        // the others.
        auto [v, depth] = pending.back();
        pending.pop_back();
        // For [[1]] with limit 1, the outer array passes at depth 1 and the inner one fails at 2.
        if (depth > limit) return false;
        for (const auto& child : *v)
            if (child.is_structured()) pending.emplace_back(&child, depth + 1);
    }
    return true;
}

}  // namespace engine::jsonchecks
