// The engine's garbage collection (what the memory manager runs) also collects
// the Lua heap while the interpreter lives.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/core/Resources.h"
#include "script/OVLuaScripteManager.h"
#include "tests/support/ScriptTree.h"

namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ovtest::ScriptTree;

// With the incremental collector stopped, only a full collection empties a weak table.
constexpr const char* kGarbage = R"(
    collectgarbage('stop')
    weak = setmetatable({}, { __mode = 'v' })
    for i = 1, 100 do weak[i] = { i } end
)";

TEST(LuaHeapCollect, EngineCollectionCollectsTheLuaHeap) {
    ScriptTree tree;
    OVLuaScripteManager::Instance().Init();
    ScriptTree::Run(kGarbage);
    EXPECT_EQ(ScriptTree::Global("#weak"), "100");
    engine::GC::Collect();
    EXPECT_EQ(ScriptTree::Global("next(weak)"), "nil");
}

TEST(LuaHeapCollect, RaisingFinalizerDoesNotEndTheCollectionOrTheProcess) {
    ScriptTree tree;
    OVLuaScripteManager::Instance().Init();
    ScriptTree::Run(R"(
        FINALIZED = 0
        local p = newproxy(true)
        getmetatable(p).__gc = function()
            FINALIZED = FINALIZED + 1
            error('finalizer failed')
        end
        p = nil
    )");
    ScriptTree::Run(kGarbage);
    engine::GC::Collect();
    EXPECT_EQ(ScriptTree::Global("FINALIZED"), "1") << "the collection reached the raising finalizer";
    EXPECT_THAT(tree.LogLinesWith("Lua garbage collection"), Contains(HasSubstr("finalizer failed")));
    // The interpreter is still usable and a later collection still collects.
    ScriptTree::Run("for i = 1, 100 do weak[i] = { i } end");
    engine::GC::Collect();
    EXPECT_EQ(ScriptTree::Global("next(weak)"), "nil");
    EXPECT_EQ(ScriptTree::Global("FINALIZED"), "1") << "a finalizer runs once";
}

TEST(LuaHeapCollect, DisposedInterpreterIsNotTouchedAndANewOneIsCollected) {
    ScriptTree tree;
    tree.WriteScript("ovgameclient.lua", "OVGameClient = {} function OVGameClient.init() end");
    ScriptTree::StartHost();
    OVLuaScripteManager::Instance().OnApplicationQuit();
    ASSERT_EQ(OVLuaScripteManager::Instance().State(), nullptr);
    const int before = engine::GC::CollectionCount();
    engine::GC::Collect();  // no hook left on the disposed interpreter
    EXPECT_EQ(engine::GC::CollectionCount(), before + 1);

    OVLuaScripteManager::Instance().ResetForTests();
    OVLuaScripteManager::Instance().Init();
    ScriptTree::Run(kGarbage);
    engine::GC::Collect();
    EXPECT_EQ(ScriptTree::Global("next(weak)"), "nil");
}

}  // namespace
