#pragma once
// Relative names that come from outside the client (scripts, downloaded lists,
// configuration served by the content servers) are joined to the client's
// roots. A name that could leave its root is refused before it is joined.

#include <string>
#include <string_view>

class PathGuard {
public:
    // True for a non-empty relative name made of plain segments: no absolute
    // path, no drive letter, no "." or ".." segment, no back-slash, no NUL.
    static bool IsSafeRelativePath(std::string_view name);

    // The reason a name is refused, for the caller's error line ("" when safe).
    static std::string Explain(std::string_view name);
};
