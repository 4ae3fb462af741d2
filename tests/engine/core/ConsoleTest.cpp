// The engine console: its file lines with their levels, its observer, and a file that cannot
// be opened.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Console.h"
#include "tests/support/TempDir.h"

namespace engine {
namespace {

// Sends lines through the console's functions and reads its file back to compare the exact text.
// The observer and the open file belong to the whole process, so a test closes its file, and the
// one that sets an observer clears it. Lines sent before OpenFile or after CloseFile reach the
// observer but not the file.
std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(Console, WritesLevelledLinesToItsFileAndTellsTheObserver) {
    ovtest::TempDir dir;
    const std::string path = dir.Join("console.txt");
    {
        // Old content that must be gone afterwards: the later comparison of the whole file fails
        // if OpenFile appends. The block closes this stream before the console opens the path.
        std::ofstream old(path);
        old << "left from an earlier run\n";
    }
    std::vector<std::pair<ConsoleLevel, std::string>> seen;
    Console::SetHandler([&seen](ConsoleLevel level, std::string_view line) { seen.emplace_back(level, line); });
    Console::Log("before the file");  // the observer only
    std::string error;
    ASSERT_TRUE(Console::OpenFile(path, &error)) << error;
    Console::Log("ShotScreen Finish");
    Console::LogError("a write failed");
    Console::Write(ConsoleLevel::Info, "");
    // Written as they come: the file holds them before it is closed.
    EXPECT_EQ(ReadAll(path), "INFO: ShotScreen Finish\nERROR: a write failed\nINFO: \n");
    Console::CloseFile();
    Console::Log("after the file");
    EXPECT_EQ(ReadAll(path), "INFO: ShotScreen Finish\nERROR: a write failed\nINFO: \n");
    // The observer holds a reference to the local vector, so it must be cleared before the test
    // returns.
    Console::SetHandler(nullptr);
    Console::Log("nobody");
    // Five lines, the empty one included; "nobody" came after the observer was cleared.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0], std::make_pair(ConsoleLevel::Info, std::string("before the file")));
    EXPECT_EQ(seen[2], std::make_pair(ConsoleLevel::Error, std::string("a write failed")));
    EXPECT_EQ(seen[4].second, "after the file");
}

TEST(Console, AFileThatCannotBeOpenedIsRefusedAndTheOldOneStays) {
    ovtest::TempDir dir;
    const std::string path = dir.Join("c.txt");
    std::string error;
    ASSERT_TRUE(Console::OpenFile(path, &error)) << error;
    // The failed open must not close c.txt, since the next line is expected to land there.
    EXPECT_FALSE(Console::OpenFile(dir.Join("no/such/dir/c.txt"), &error));
    EXPECT_NE(error.find("no/such/dir/c.txt"), std::string::npos) << error;
    Console::LogError("still here");
    Console::CloseFile();
    EXPECT_EQ(ReadAll(path), "ERROR: still here\n");
}

}  // namespace
}  // namespace engine
