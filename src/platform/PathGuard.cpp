/*
 * Refuses a name by returning the first rule it breaks as text, going from whole-name checks to a
 * walk over the segments; an empty reason means the name is accepted.
 */
#include "platform/PathGuard.h"

std::string PathGuard::Explain(std::string_view name) {
    if (name.empty()) return "empty name";
    if (name.find('\0') != std::string_view::npos) return "NUL character in name";
    if (name.find('\\') != std::string_view::npos) return "back-slash in name";
    if (name.front() == '/') return "absolute path";
    if (name.size() >= 2 && name[1] == ':') return "drive letter";
    std::size_t start = 0;
    // Equality allows one pass over an empty tail: for "a/" start goes 0, 2, 3 and the loop ends.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        std::string_view segment = name.substr(start, end - start);
        if (segment == "..") return "\"..\" segment";
        if (segment == ".") return "\".\" segment";
        start = end + 1;
    }
    return "";
}

bool PathGuard::IsSafeRelativePath(std::string_view name) { return Explain(name).empty(); }
