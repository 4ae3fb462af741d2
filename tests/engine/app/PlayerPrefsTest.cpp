/*
 * Checks the PlayerPrefs store through its static interface and through the JSON file it keeps
 * under Application's persistent data path. Each test gets its own temporary folder, points the
 * path there and drops whatever the store held in memory. Most tests then set values, save, and
 * call ReloadForTests so that the next read has to come from disk. Others write the file by hand,
 * or change the path midway, to see how memory and file are combined.
 */
#include "engine/core/PlayerPrefs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Application.h"

namespace {

// A fresh folder under the system's temporary directory, removed with its contents.
class TempDir {
public:
    // mkdtemp overwrites the six X characters in place, so it needs a writable string and not a
    // literal. If it fails, m_Path stays empty, which SetUp checks before using the folder.
    TempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "ov-app-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr) m_Path = pattern;
    }
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    ~TempDir() {
        std::error_code ec;
        if (!m_Path.empty()) std::filesystem::remove_all(m_Path, ec);
    }
    // A copy would own the same folder, and the first of the two to be destroyed would delete it
    // under the other.
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

using engine::Application;
using engine::PlayerPrefs;

class PlayerPrefsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp skips the test body. With an empty path, File() would name a
        // file in the working directory instead.
        ASSERT_FALSE(m_Dir.path().empty());
        Application::SetPersistentDataPath(m_Dir.path().string());
        // The store outlives each fixture, so values left by an earlier test must be dropped once
        // the new path is in place.
        PlayerPrefs::ReloadForTests();
    }
    void TearDown() override {
        // Runs while m_Dir still exists, since members are destroyed only after TearDown.
        PlayerPrefs::ReloadForTests();
        Application::ResetForTests();
    }

    std::filesystem::path File() const { return m_Dir.path() / "playerprefs.json"; }

    // The stream closes when this returns, so the text is on disk before the store next reads it.
    void WriteFile(const std::string& text) const {
        std::ofstream out(File(), std::ios::binary);
        out << text;
    }

    // A file that cannot be opened gives an empty string, not an error.
    std::string ReadFile() const {
        std::ifstream in(File(), std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        return buffer.str();
    }

    TempDir m_Dir;
};

TEST_F(PlayerPrefsTest, ValuesSurviveSaveAndReload) {
    PlayerPrefs::SetInt("level", 42);
    // The smallest int needs both its sign and its full width to survive the trip through text.
    PlayerPrefs::SetInt("negative", std::numeric_limits<int>::min());
    PlayerPrefs::SetFloat("volume", 0.1f);
    PlayerPrefs::SetFloat("whole", 3.0f);  // must stay a float, not turn into an int
    PlayerPrefs::SetString("name", "Ärger \"quoted\"\n");
    PlayerPrefs::SetString("empty", "");
    PlayerPrefs::Save();
    EXPECT_EQ(PlayerPrefs::FilePath(), File().string());
    ASSERT_TRUE(std::filesystem::exists(File()));
    // No temporary sibling of the file may remain after a successful save.
    EXPECT_FALSE(std::filesystem::exists(File().string() + ".tmp"));

    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("level"), 42);
    EXPECT_EQ(PlayerPrefs::GetInt("negative"), std::numeric_limits<int>::min());
    // Exact equality is intended: the text must hold enough digits to give back the same float.
    EXPECT_EQ(PlayerPrefs::GetFloat("volume"), 0.1f);
    EXPECT_EQ(PlayerPrefs::GetFloat("whole", -1.f), 3.0f);
    EXPECT_EQ(PlayerPrefs::GetInt("whole", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("name"), "Ärger \"quoted\"\n");
    // A stored empty string still counts as a key, so the default "def" must not replace it.
    EXPECT_TRUE(PlayerPrefs::HasKey("empty"));
    EXPECT_EQ(PlayerPrefs::GetString("empty", "def"), "");
}

TEST_F(PlayerPrefsTest, UnsavedChangesAreNotOnDisk) {
    PlayerPrefs::SetInt("a", 1);
    PlayerPrefs::Save();
    PlayerPrefs::SetInt("a", 2);
    PlayerPrefs::SetInt("b", 3);
    // Reloading forgets memory, so "a" falls back from 2 to the saved 1, and "b", which was never
    // saved, disappears.
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("b"));
}

TEST_F(PlayerPrefsTest, WrongTypeReadsAnswerTheDefault) {
    PlayerPrefs::SetInt("i", 7);
    PlayerPrefs::SetFloat("f", 2.5f);
    PlayerPrefs::SetString("s", "12");

    EXPECT_EQ(PlayerPrefs::GetFloat("i", 9.f), 9.f);
    EXPECT_EQ(PlayerPrefs::GetString("i", "def"), "def");
    EXPECT_EQ(PlayerPrefs::GetInt("f", -3), -3);
    EXPECT_EQ(PlayerPrefs::GetString("f", "def"), "def");
    // Text is not converted: the string "12" read as an int gives the default -3, not 12.
    EXPECT_EQ(PlayerPrefs::GetInt("s", -3), -3);
    EXPECT_EQ(PlayerPrefs::GetFloat("s", 9.f), 9.f);
    EXPECT_EQ(PlayerPrefs::GetInt("missing"), 0);
    EXPECT_EQ(PlayerPrefs::GetFloat("missing"), 0.f);
    EXPECT_EQ(PlayerPrefs::GetString("missing"), "");

    // Setting a key with another type replaces it.
    PlayerPrefs::SetString("i", "now text");
    EXPECT_EQ(PlayerPrefs::GetInt("i", -1), -1);
    EXPECT_EQ(PlayerPrefs::GetString("i"), "now text");
}

TEST_F(PlayerPrefsTest, DeleteKeyAndDeleteAllReachTheFile) {
    PlayerPrefs::SetInt("keep", 1);
    PlayerPrefs::SetInt("drop", 2);
    PlayerPrefs::Save();

    PlayerPrefs::DeleteKey("drop");
    EXPECT_FALSE(PlayerPrefs::HasKey("drop"));
    PlayerPrefs::Save();
    PlayerPrefs::ReloadForTests();
    EXPECT_TRUE(PlayerPrefs::HasKey("keep"));
    EXPECT_FALSE(PlayerPrefs::HasKey("drop"));

    PlayerPrefs::DeleteAll();
    EXPECT_FALSE(PlayerPrefs::HasKey("keep"));
    PlayerPrefs::Save();
    PlayerPrefs::ReloadForTests();
    EXPECT_FALSE(PlayerPrefs::HasKey("keep"));
    // Deleting everything leaves a valid empty JSON object in the file, not an empty or missing
    // file.
    EXPECT_EQ(nlohmann::json::parse(ReadFile()), nlohmann::json::object());
}

TEST_F(PlayerPrefsTest, ReadsAFileWrittenByHand) {
    // The file appears after SetUp's reload and no other reload follows, so this passes only if
    // the store waits for the first access to read it. "big" is 9999999999, above the int maximum
    // of 2147483647.
    WriteFile(R"({"i": 5, "f": 1.5, "s": "x", "big": 9999999999, "flag": true, "list": [1]})");
    EXPECT_EQ(PlayerPrefs::GetInt("i"), 5);
    EXPECT_EQ(PlayerPrefs::GetFloat("f"), 1.5f);
    EXPECT_EQ(PlayerPrefs::GetString("s"), "x");
    // Values this store could not have written are not keys.
    EXPECT_FALSE(PlayerPrefs::HasKey("big"));
    EXPECT_FALSE(PlayerPrefs::HasKey("flag"));
    EXPECT_FALSE(PlayerPrefs::HasKey("list"));
    EXPECT_TRUE(PlayerPrefs::LastError().empty());
}

TEST_F(PlayerPrefsTest, AMalformedFileStartsEmptyAndIsReported) {
    // The text breaks off inside the object. The complete pair "a": 1 must not be picked up from
    // it either.
    WriteFile("{\"a\": 1,");
    EXPECT_FALSE(PlayerPrefs::HasKey("a"));
    EXPECT_NE(PlayerPrefs::LastError().find("playerprefs.json"), std::string::npos);
    // Saving without a change keeps the file as it was, so nothing is lost by merely reading.
    PlayerPrefs::Save();
    EXPECT_EQ(ReadFile(), "{\"a\": 1,");
}

TEST_F(PlayerPrefsTest, SaveCreatesTheFolderAndReplacesTheOldFile) {
    const auto nested = m_Dir.path() / "deeper" / "still";
    // Neither folder level exists yet, and the trailing slash must not change the resulting file
    // path.
    Application::SetPersistentDataPath(nested.string() + "/");
    PlayerPrefs::SetString("k", "v1");
    std::string error;
    ASSERT_TRUE(PlayerPrefs::TrySave(&error)) << error;
    PlayerPrefs::SetString("k", "v2");
    // The second save finds a file already there and has to replace it.
    ASSERT_TRUE(PlayerPrefs::TrySave(&error)) << error;
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetString("k"), "v2");
    EXPECT_TRUE(std::filesystem::exists(nested / "playerprefs.json"));
}

TEST_F(PlayerPrefsTest, SaveFailsWithoutAPersistentPathOrWithABlockedOne) {
    Application::SetPersistentDataPath("");
    // Drops what was held under the previous path, so the store starts with no file behind it.
    PlayerPrefs::ReloadForTests();
    PlayerPrefs::SetInt("a", 1);
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);  // still usable in memory
    std::string error;
    EXPECT_FALSE(PlayerPrefs::TrySave(&error));
    EXPECT_NE(error.find("persistent data path"), std::string::npos);

    // A plain file where the folder should be.
    const auto blocker = m_Dir.path() / "blocker";
    { std::ofstream(blocker) << "x"; }
    Application::SetPersistentDataPath(blocker.string());
    EXPECT_FALSE(PlayerPrefs::TrySave(&error));
    EXPECT_FALSE(error.empty());
    // A failed save leaves the values in memory, so a later attempt can still write them.
    EXPECT_EQ(PlayerPrefs::GetInt("a"), 1);
}

TEST_F(PlayerPrefsTest, UseBeforeThePathIsSetDoesNotDropTheFile) {
    WriteFile(R"({"stored": 1, "both": 2})");
    Application::SetPersistentDataPath("");
    PlayerPrefs::ReloadForTests();
    EXPECT_FALSE(PlayerPrefs::HasKey("stored"));
    PlayerPrefs::SetInt("both", 20);

    Application::SetPersistentDataPath(m_Dir.path().string());
    // Once a path is known the file is merged in: "stored" comes from disk, while "both" keeps the
    // newer 20 over the file's 2.
    EXPECT_EQ(PlayerPrefs::GetInt("stored"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("both"), 20);  // what was set meanwhile wins
    PlayerPrefs::Save();
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("stored"), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("both"), 20);
}

TEST_F(PlayerPrefsTest, NonFiniteFloatsAndBadUtf8DoNotBreakTheSave) {
    // JSON has no notation for NaN. The save must still succeed, and the key is gone after the
    // reload.
    PlayerPrefs::SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
    // The literal is split because "\xffb" would be read as one hex escape. The byte 0xFF never
    // occurs in UTF-8, and it comes back below as EF BF BD, the replacement character U+FFFD.
    PlayerPrefs::SetString("bytes", std::string("a\xff" "b"));
    PlayerPrefs::SetInt("ok", 1);
    std::string error;
    ASSERT_TRUE(PlayerPrefs::TrySave(&error)) << error;
    PlayerPrefs::ReloadForTests();
    EXPECT_EQ(PlayerPrefs::GetInt("ok"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey("nan"));
    EXPECT_EQ(PlayerPrefs::GetString("bytes"), "a\xEF\xBF\xBD" "b");
}

}  // namespace
