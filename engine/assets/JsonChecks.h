#pragma once
// Checks on JSON that comes from outside (bundle manifests and the component fields they carry)
// made before anything walks the values recursively: how deeply a text or a value nests.
// Both work without recursion, so they are safe on any input.

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string_view>

namespace engine::jsonchecks {

// The deepest nesting of arrays and objects in a JSON text ("1" is 0, "[]" 1, "[{}]" 2);
// brackets inside texts do not count. Stops counting once past limit, so the answer is then
// limit + 1. The text need not be valid JSON: the parser judges that afterwards.
std::size_t NestingDepth(std::string_view text, std::size_t limit);

// True when the value nests at most limit levels, counted as NestingDepth counts them.
bool DepthAtMost(const nlohmann::json& value, std::size_t limit);

}  // namespace engine::jsonchecks
