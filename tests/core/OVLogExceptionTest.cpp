// The texts log lines give caught exceptions.

#include <gtest/gtest.h>

#include <exception>
#include <stdexcept>
#include <string>

#include "core/OVLogManager.h"

namespace {

// The described text includes the enclosing scope, so renaming or moving this type changes the
// string expected below.
struct LoadFault : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// DescribeException puts the type's name before what(); ExceptionMessage gives what() alone. A
// thrown int has no what() and a null exception_ptr holds no exception, so both functions fall
// back to "unknown exception".
TEST(ExceptionTexts, TypeAndTextOrOnlyTheText) {
    struct Case {
        const char* name;
        std::exception_ptr e;
        std::string described;
        std::string message;
    };
    const Case cases[] = {
        {"library type", std::make_exception_ptr(std::out_of_range("index 9")), "std::out_of_range: index 9",
         "index 9"},
        {"own type", std::make_exception_ptr(LoadFault("no bundle")), "(anonymous namespace)::LoadFault: no bundle",
         "no bundle"},
        {"not a std::exception", std::make_exception_ptr(42), "unknown exception", "unknown exception"},
        {"none", nullptr, "unknown exception", "unknown exception"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OVLogManager::DescribeException(c.e), c.described) << c.name;
        EXPECT_EQ(OVLogManager::ExceptionMessage(c.e), c.message) << c.name;
    }
}

}  // namespace
