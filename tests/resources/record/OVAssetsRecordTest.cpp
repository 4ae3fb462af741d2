/*
 * Checks the load record that a configuration line switches on: Init opens an empty log, Log
 * appends one timed line per new name, and End stops the writing. The tests put a configuration
 * into the fixture's game tree, call Init, step the engine to move game time and compare the
 * complete log text. The record is a singleton, so its state passes from test to test unless it is
 * ended. The last test drives the asset manager instead of calling Log itself, which fixes the
 * names that real loads hand over.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/OVLogManager.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/text/Format.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVAssetsRecord.h"
#include "tests/support/GameTree.h"

namespace {

using ::testing::HasSubstr;
using RP = PlatformHelper::RuntimePlatform;

constexpr const char* kRecord = "Orvane/resource/tempdata/assetsrecords.log";

class AssetsRecordTest : public ovtest::GameTreeTest {
protected:
    // The record goes first, because the singleton outlives the fixture and could carry an open
    // log into the next test.
    void TearDown() override {
        OVAssetsRecord::Instance().End();
        GameTreeTest::TearDown();
    }
    OVAssetsRecord& record() { return OVAssetsRecord::Instance(); }
    void Configure(const std::string& text) { m_Tree.WriteFile(OVAssetsRecord::AssetsRecordCfgFile, text); }
    void Frame(float dt) { engine::Engine::Instance().Step(dt); }
    // A bundle where the bridge looks for packaged bundles.
    void WriteBundle(const std::string& relative, engine::BundleWriter& w) {
        // For "actor/hero.bundle" the folder made is "Orvane/resource/actor", everything before
        // the last slash. The ASSERT returns from this helper only, so after a failed write the
        // calling test still runs on.
        const std::string path = "Orvane/resource/" + relative;
        m_Tree.MakeDir(path.substr(0, path.rfind('/')));
        std::string error;
        ASSERT_TRUE(w.Write(m_Tree.Join(path), error)) << error;
    }
};

TEST_F(AssetsRecordTest, OnTheDesktopEachNameIsWrittenOnceWithTheGameTimeOfItsFirstLoad) {
    for (RP platform : {RP::WindowsEditor, RP::WindowsPlayer}) {
        SCOPED_TRACE(static_cast<int>(platform));
        UseBridge(platform);
        Configure("# tuning\nRecordMode 1\n");
        ASSERT_TRUE(record().Init());
        EXPECT_TRUE(m_Tree.Exists(kRecord));
        EXPECT_EQ(m_Tree.ReadFile(kRecord), "");  // emptied at every start
        // Read rather than taken as zero, so the expected times hold whatever the clock shows when
        // a round begins.
        const float start = engine::Time::time();
        record().Log("actor/hero.bundle");
        Frame(0.5f);
        // The repeat comes half a second later and must neither add a line nor change the time of
        // the first one.
        record().Log("actor/hero.bundle");
        record().Log("tex/hero_tex.bundle");
        Frame(0.25f);
        record().Log("Actor/Hero.bundle");  // names compare exactly
        const std::string expected = engine::Format(
            "File actor/hero.bundle Time {0:F3}\nFile tex/hero_tex.bundle Time {1:F3}\n"
            "File Actor/Hero.bundle Time {2:F3}\n",
            start, start + 0.5f, start + 0.75f);
        EXPECT_EQ(m_Tree.ReadFile(kRecord), expected);  // flushed per line
        record().End();
        // A name not seen before, so only End can be what keeps it out of the file.
        record().Log("late.bundle");
        EXPECT_EQ(m_Tree.ReadFile(kRecord), expected);
    }
}

TEST_F(AssetsRecordTest, TheTimeHasThreeDecimals) {
    Configure("RecordMode 1");
    ASSERT_TRUE(record().Init());
    // Both steps are exact in binary floating point, so the sum is exactly 1.125 and no rounding
    // blurs the three decimals.
    Frame(0.125f);
    Frame(1.0f);
    record().Log("ui/login.bundle");
    EXPECT_EQ(m_Tree.ReadFile(kRecord), "File ui/login.bundle Time 1.125\n");
}

TEST_F(AssetsRecordTest, OtherPlatformsNeitherReadTheConfigurationNorWrite) {
    // Reading this file would leave a trace either way: the first line logs an error and the
    // second switches the record on.
    Configure("RecordMode x\nRecordMode 1\n");
    for (RP platform : {RP::Android, RP::IPhonePlayer, RP::WindowsRelease}) {
        SCOPED_TRACE(static_cast<int>(platform));
        UseBridge(platform);
        EXPECT_TRUE(record().Init());
        EXPECT_FALSE(record().IsOpen());
        record().Log("actor/hero.bundle");
        EXPECT_FALSE(m_Tree.Exists(kRecord));
    }
    EXPECT_TRUE(ErrorLines().empty());  // the bad line was never read
}

TEST_F(AssetsRecordTest, TheLastValidRecordModeLineDecides) {
    // A line counts only with the exact key and two fields split at single spaces, so a doubled
    // space adds an empty third field. Values above 0 switch on, 0 and -3 switch off. A value that
    // is no whole number logs an error and keeps the earlier mode: "RecordMode 1" followed by
    // "RecordMode yes" stays on.
    struct Case {
        const char* config;
        bool on;
        bool error;
    } cases[] = {
        {"RecordMode 1", true, false},
        {"RecordMode 0", false, false},
        {"RecordMode -3", false, false},
        {"Mode 1\nrecordmode 1", false, false},
        {"", false, false},
        {"RecordMode 1\nRecordMode 0\r\n", false, false},
        {"RecordMode 0\r\nRecordMode 2\r\n", true, false},
        {"RecordMode  1", false, false},   // three fields
        {"RecordMode 1 x", false, false},  // three fields
        {"RecordMode 1\nRecordMode yes", true, true},
        {"RecordMode 1.5", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config);
        OVLogManager::Instance().InitUILog();
        Configure(c.config);
        EXPECT_TRUE(record().Init());
        EXPECT_EQ(record().IsOpen(), c.on);
        EXPECT_EQ(m_Tree.Exists(kRecord), c.on);
        // The emptiness test has to come first, since back() on an empty container is undefined.
        const bool logged = !ErrorLines().empty() &&
                            ErrorLines().back().find("OVAssetsRecord.Init Cant Read record mode") != std::string::npos;
        EXPECT_EQ(logged, c.error);
        record().End();
        // A log left behind would break the Exists check of the next case that expects the record
        // off. Removing a path that does not exist is no error here.
        std::filesystem::remove(m_Tree.Join(kRecord));
    }
}

TEST_F(AssetsRecordTest, NoConfigurationMeansNoRecord) {
    EXPECT_TRUE(record().Init());
    EXPECT_FALSE(record().IsOpen());
    EXPECT_FALSE(m_Tree.Exists(kRecord));
}

TEST_F(AssetsRecordTest, ARecordThatCannotBeCreatedAnswersFalseAndStaysOff) {
    Configure("RecordMode 1");
    // A plain file now occupies the folder's path, so no log can be created beneath it.
    m_Tree.WriteFile("Orvane/resource/tempdata", "a file where the folder should be");
    EXPECT_FALSE(record().Init());
    EXPECT_FALSE(record().IsOpen());
    record().Log("actor/hero.bundle");  // nothing to write to, nothing happens
}

TEST_F(AssetsRecordTest, BundleAndClipLoadsAreRecordedOnceByTheirNormalisedNames) {
    Configure("RecordMode 1");
    ASSERT_TRUE(record().Init());
    engine::BundleWriter model;
    model.AddShader("model");
    WriteBundle("actor/hero.bundle", model);
    engine::BundleWriter clip;
    clip.AddAnimationClip("run", 1.0f);
    WriteBundle("anim/hero_run.bundle", clip);

    // The backslash and the capitals must come out as "actor/hero.bundle"; the clip request below
    // becomes "anim/hero_run.bundle".
    OVAssetsManager::Instance().LoadModel("Actor\\Hero.bundle", {}, AssetType::Actor, {});
    OVAssetsManager::Instance().LoadAnimation("hero", "run", {});
    for (int i = 0; i < 5; ++i) Frame(0.5f);
    // The model is cached: this one is answered without a load.
    OVAssetsManager::Instance().LoadModel("actor/hero.bundle", {}, AssetType::Actor, {});
    for (int i = 0; i < 5; ++i) Frame(0.5f);
    // The times are those of the requests, both made before the first step, although the loops
    // have since advanced the game by 5 seconds.
    EXPECT_EQ(m_Tree.ReadFile(kRecord), "File actor/hero.bundle Time 0.000\nFile anim/hero_run.bundle Time 0.000\n");
}

}  // namespace
