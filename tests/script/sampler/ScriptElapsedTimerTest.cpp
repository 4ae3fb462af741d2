// The script timing sampler: idle calls, totals and sections, the per-frame and
// end callbacks, the scripts' brackets and the flag the scripts see. Time comes
// from a fake clock the test advances.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/SceneManager.h"
#include "script/OVLuaScripteManager.h"
#include "script/OVScriptElapsedTimer.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;
using T = LuaElapsedSampleType;

std::int64_t g_Now = 0;
std::int64_t FakeNow() { return g_Now; }

class SamplerTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_Now = 1000;
        OVScriptElapsedTimer::SetClockSource(&FakeNow);
    }
    void TearDown() override {
        Sampler().ResetForTests();
        OVScriptElapsedTimer::SetClockSource(nullptr);
    }
    static OVScriptElapsedTimer& Sampler() { return OVScriptElapsedTimer::Instance(); }
    static const ScriptTimeSampleResult& Result() { return Sampler().Result(); }
    static std::size_t SectionCount() {
        std::size_t n = 0;
        for (const auto& m : Result().timerCache) n += m.size();
        return n;
    }
};

TEST_F(SamplerTest, CategoriesAreNumberedAsTheScriptsPassThem) {
    const std::vector<std::pair<T, int>> cases = {{T::Update, 0},      {T::LuaTimer, 1}, {T::LuaActivity, 2},
                                                  {T::LuaActor, 3},    {T::LuaMsg, 4},   {T::CSActor, 5},
                                                  {T::LaterUpdate, 6}, {T::Custom, 7},   {T::Max, 8}};
    for (const auto& [type, number] : cases) EXPECT_EQ(static_cast<int>(type), number);
}

TEST_F(SamplerTest, WithoutARunNothingChanges) {
    Sampler().Start("Total", T::Update);
    Sampler().Start("section", T::Custom);
    g_Now += 50;
    Sampler().Stop("section", T::Custom);
    Sampler().Stop("Total", T::Update);
    EXPECT_FALSE(Sampler().IsRuning());
    EXPECT_EQ(SectionCount(), 0u);
    for (const auto& total : Result().totalTimerCache) {
        EXPECT_EQ(total.count, 0);
        EXPECT_EQ(total.timer.elapsed.count(), 0);
    }
}

TEST_F(SamplerTest, TotalsAndSectionsSumTheirBrackets) {
    Sampler().SampleStart(1000, nullptr, nullptr);
    // The frame: Update total around everything, a message total, two bracketed sections.
    Sampler().Start("Total", T::Update);
    Sampler().Start("Total", T::LuaMsg);
    g_Now += 7;
    Sampler().Stop("Total", T::LuaMsg);
    Sampler().Start("ActorHeroUpdate", T::CSActor);
    g_Now += 10;
    Sampler().Stop("ActorHeroUpdate", T::CSActor);
    Sampler().Start("ActorHeroUpdate", T::CSActor);
    g_Now += 5;
    Sampler().Stop("ActorHeroUpdate", T::CSActor);
    Sampler().Stop("never started", T::Custom);  // a stop without a start does nothing
    Sampler().Start("anything", T::Update);      // an Update bracket is the total, whatever its key
    g_Now += 3;
    Sampler().Stop("anything", T::Update);

    EXPECT_EQ(Result().Total(T::LuaMsg).count, 1);
    EXPECT_EQ(Result().Total(T::LuaMsg).timer.elapsed.count(), 7);
    const ScriptTimeInfo* actor = Result().Section(T::CSActor, "ActorHeroUpdate");
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->count, 2);
    EXPECT_EQ(actor->timer.elapsed.count(), 15);
    EXPECT_EQ(Result().Section(T::Custom, "never started"), nullptr);
    EXPECT_EQ(Result().Section(T::Update, "anything"), nullptr);
    // The first Update start began the stopwatch; the nested one changed nothing, and the
    // first stop ended it at 25 ns.
    EXPECT_EQ(Result().Total(T::Update).count, 2);
    EXPECT_EQ(Result().Total(T::Update).timer.elapsed.count(), 25);
    EXPECT_EQ(SectionCount(), 1u);
}

TEST_F(SamplerTest, EndCallbackFiresEveryTotalFramesAndTheRunGoesOn) {
    std::vector<int> sampled;
    std::vector<int> endedAt;
    std::vector<int> framesInResult;
    engine::SceneManager::LoadScene("Battle");
    Sampler().SampleStart(
        1000, [&](int frames) { sampled.push_back(frames); },
        [&](const ScriptTimeSampleResult& r) {
            endedAt.push_back(static_cast<int>(sampled.size()));
            framesInResult.push_back(r.Total(T::Update).count);
            EXPECT_EQ(r.sampleSceneName, "Battle");
            EXPECT_LE(r.sampleStartTime, r.sampleStopTime);
        });
    for (int frame = 0; frame < 2500; ++frame) {
        Sampler().Start("Total", T::Update);
        Sampler().Start("Total", T::LaterUpdate);  // other totals do not count frames
        Sampler().Stop("Total", T::LaterUpdate);
        Sampler().Stop("Total", T::Update);
    }
    EXPECT_EQ(endedAt, (std::vector<int>{1000, 2000}));
    EXPECT_EQ(framesInResult, (std::vector<int>{1000, 1000}));
    ASSERT_EQ(sampled.size(), 2500u);
    EXPECT_EQ(sampled[0], 1);
    EXPECT_EQ(sampled[999], 1000);
    EXPECT_EQ(sampled[1000], 1);  // a fresh result began
    EXPECT_EQ(sampled.back(), 500);
    EXPECT_TRUE(Sampler().IsRuning());

    // Stopping reports the frames so far and the partial result, then forgets the callbacks.
    Sampler().SampleStop();
    EXPECT_EQ(sampled.back(), 500);
    EXPECT_EQ(sampled.size(), 2501u);
    EXPECT_EQ(framesInResult, (std::vector<int>{1000, 1000, 500}));
    EXPECT_FALSE(Sampler().IsRuning());
    Sampler().SampleStart(1, nullptr, nullptr);
    Sampler().Start("Total", T::Update);
    Sampler().Stop("Total", T::Update);
    EXPECT_EQ(sampled.size(), 2501u);
}

TEST_F(SamplerTest, CallbackMayEndTheRun) {
    int ends = 0;
    Sampler().SampleStart(
        2, [&](int) {},
        [&](const ScriptTimeSampleResult&) {
            ++ends;
            Sampler().SampleStop();
        });
    for (int frame = 0; frame < 4; ++frame) {
        Sampler().Start("Total", T::Update);
        Sampler().Stop("Total", T::Update);
    }
    EXPECT_FALSE(Sampler().IsRuning());
    // Once for the two frames, once more from the stop it asked for (which hands over the
    // result too); the stop took the callbacks away, so the later frames call nothing.
    EXPECT_EQ(ends, 2);
}

// The scripts' brackets and the flag they read, on the Lua host.
TEST_F(SamplerTest, ScriptBracketsAndTheRunningFlagReachTheScripts) {
    ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", R"(
        OVGameClient = {}
        function OVGameClient.init() end
        OVElapsedSample = { IsRuning = 'unset' }
    )");
    ScriptTree::StartHost();
    ScriptTree::Run("CS_OVScriptElapsedTimer_Start('idle', 7) CS_OVScriptElapsedTimer_Stop('idle', 7)");
    EXPECT_EQ(SectionCount(), 0u);

    Sampler().SampleStart(1000, nullptr, nullptr);
    EXPECT_EQ(ScriptTree::Global("OVElapsedSample.IsRuning"), "true");
    ScriptTree::Run(R"(
        CS_OVScriptElapsedTimer_Start('pathfind', 7)
        CS_OVScriptElapsedTimer_Stop('pathfind', 7)
        CS_OVScriptElapsedTimer_Start('pathfind', 7.9)   -- read as an integer
        CS_OVScriptElapsedTimer_Start('Total', 1)
        CS_OVScriptElapsedTimer_Start('out of range', 8)
        CS_OVScriptElapsedTimer_Start('out of range', -1)
        CS_OVScriptElapsedTimer_Stop('out of range', 99)
    )");
    const ScriptTimeInfo* section = Result().Section(T::Custom, "pathfind");
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->count, 2);
    EXPECT_EQ(Result().Total(T::LuaTimer).count, 1);
    EXPECT_EQ(SectionCount(), 1u);

    Sampler().SampleStop();
    EXPECT_EQ(ScriptTree::Global("OVElapsedSample.IsRuning"), "false");
}

TEST_F(SamplerTest, FlagChunkFailureIsLoggedNotThrown) {
    ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", "OVGameClient = {} function OVGameClient.init() end");
    ScriptTree::StartHost();
    lua_State* L = OVLuaScripteManager::Instance().State();
    const int top = lua_gettop(L);
    EXPECT_NO_THROW(Sampler().SampleStart(1000, nullptr, nullptr));
    EXPECT_TRUE(Sampler().IsRuning());
    EXPECT_EQ(lua_gettop(L), top);
    EXPECT_EQ(tree.LogLinesWith("ScriptElapsedTimer.IsRuning").size(), 1u);
}

// The flag goes through the call gateway: a failure names what was set and carries the
// scripts' traceback, and a flag set afterwards on a fixed table still arrives.
TEST_F(SamplerTest, FlagFailureNamesTheFieldWithATraceback) {
    ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", "OVGameClient = {} function OVGameClient.init() end");
    ScriptTree::StartHost();
    Sampler().SampleStart(1000, nullptr, nullptr);
    const auto lines = tree.LogLinesWith("ScriptElapsedTimer.IsRuning");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("OVElapsedSample.IsRuning: "), std::string::npos) << lines[0];
    EXPECT_FALSE(tree.LogLinesWith("stack traceback").empty());
    ScriptTree::Run("OVElapsedSample = {}");
    Sampler().SampleStop();
    EXPECT_EQ(ScriptTree::Global("OVElapsedSample.IsRuning"), "false");
}

}  // namespace
