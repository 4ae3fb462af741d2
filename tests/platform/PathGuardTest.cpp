/*
 * Runs a table of names through IsSafeRelativePath and Explain, which must agree: the explanation
 * is empty exactly when the name is accepted.
 */
#include <gtest/gtest.h>

#include "platform/PathGuard.h"

namespace {

TEST(PathGuard, RefusesNamesThatCouldLeaveTheirRoot) {
    struct Case {
        // A view with an explicit length keeps the zero byte inside "a\0b"; made from the bare
        // literal, it would end after "a".
        std::string_view name;
        bool safe;
    };
    const Case cases[] = {
        {"gameconfig/ovinternal.cfg", true},
        {"ui/uibag.bundle", true},
        {"a..b/c", true},  // dots inside a segment are plain characters
        {"dir/", true},
        {"", false},
        {"/etc/passwd", false},
        {"../outside", false},
        {"a/../../outside", false},
        {"a/..", false},
        {"./a", false},
        {"C:/Windows", false},
        {"c:relative", false},
        {"a\\..\\b", false},
        {std::string_view("a\0b", 3), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathGuard::IsSafeRelativePath(c.name), c.safe) << c.name;
        EXPECT_EQ(PathGuard::Explain(c.name).empty(), c.safe) << c.name;
    }
}

}  // namespace
