// Call stacks of error lines: frames named with function, file and line, innermost first.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/StackTrace.h"

namespace {

// Out of line, so that each shows as a frame of its own.
__attribute__((noinline)) std::string KnownFunction(int* callLine) {
    *callLine = __LINE__ + 1;
    std::string text = engine::StackTraceText();
    return text;
}

// Writes the stack on its caller's behalf: its own frame is left out.
__attribute__((noinline)) std::string WriteForCaller() { return engine::StackTraceText(1); }

__attribute__((noinline)) std::string CallerOfTheWriter(int* callLine) {
    *callLine = __LINE__ + 1;
    std::string text = WriteForCaller();
    return text;
}

std::string FirstFrame(const std::string& text) {
    EXPECT_EQ(text.rfind("\n  at ", 0), 0u) << text;
    const std::size_t end = text.find('\n', 1);
    return text.substr(0, end);
}

std::size_t FrameCount(const std::string& text) {
    std::size_t n = 0;
    for (std::size_t at = text.find("\n  at "); at != std::string::npos; at = text.find("\n  at ", at + 1)) ++n;
    return n;
}

TEST(StackTrace, TheCallerIsTheFirstFrameWithItsFileAndTheLineOfTheCall) {
    int line = 0;
    const std::string text = KnownFunction(&line);
    const std::string first = FirstFrame(text);
    EXPECT_NE(first.find("KnownFunction"), std::string::npos) << text;
    EXPECT_NE(first.find("StackTraceTest.cpp:" + std::to_string(line) + ")"), std::string::npos) << text;
    // Its caller follows, this test's body.
    EXPECT_NE(text.find("TheCallerIsTheFirstFrame"), std::string::npos) << text;
    EXPECT_EQ(text.find("StackTraceText"), std::string::npos) << "the facility shows itself:" << text;
}

TEST(StackTrace, SkippedFramesAreLeftOutAndTheDepthIsCapped) {
    int line = 0;
    const std::string text = CallerOfTheWriter(&line);
    const std::string first = FirstFrame(text);
    EXPECT_NE(first.find("CallerOfTheWriter"), std::string::npos) << text;
    EXPECT_NE(first.find("StackTraceTest.cpp:" + std::to_string(line) + ")"), std::string::npos) << text;
    EXPECT_EQ(text.find("WriteForCaller"), std::string::npos) << text;

    EXPECT_GT(FrameCount(engine::StackTraceText()), 2u);
    EXPECT_EQ(FrameCount(engine::StackTraceText(0, 2)), 2u);
    EXPECT_EQ(engine::StackTraceText(0, 0), "");
}

}  // namespace
