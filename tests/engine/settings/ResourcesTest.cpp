/*
 * Checks deferred asset unloading, immediate garbage collection hooks and the memory size lookup.
 * An unload request only returns an operation; a later engine step runs the registered hooks and
 * marks it done. Failures thrown by hooks or by the size provider end up as log lines, which the
 * fixture collects for the tests to count.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Profiler.h"
#include "engine/core/Resources.h"

namespace {

using engine::Engine;
using engine::GC;
using engine::Resources;

// The tests count steps, not elapsed time, so nothing below depends on this value.
constexpr float kDt = 0.02f;

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Instance().SetLogHandler([this](std::string_view line) { logs.emplace_back(line); });
    }
    // The handler captures this, so it must be removed before the fixture is destroyed, or a later
    // log line would write into a dead vector.
    void TearDown() override { Engine::Instance().SetLogHandler(nullptr); }
    std::vector<std::string> logs;
};

TEST_F(ResourcesTest, UnloadCompletesOnTheNextFrameAfterTheHooks) {
    std::vector<std::string> calls;
    Resources::AddUnloadUnusedAssetsHook([&] { calls.push_back("bundles"); });
    Resources::AddUnloadUnusedAssetsHook([&] { calls.push_back("textures"); });

    auto op = Resources::UnloadUnusedAssets();
    ASSERT_TRUE(op);
    EXPECT_FALSE(op->IsDone());
    EXPECT_TRUE(calls.empty()) << "nothing is unloaded inside the request";
    EXPECT_EQ(Resources::UnloadRequestCount(), 1);
    EXPECT_EQ(Resources::UnloadPassCount(), 0);

    Engine::Instance().Step(kDt);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(calls, (std::vector<std::string>{"bundles", "textures"}));
    EXPECT_EQ(Resources::UnloadPassCount(), 1);

    Engine::Instance().Step(kDt);
    EXPECT_EQ(calls.size(), 2u) << "one pass per request";
}

TEST_F(ResourcesTest, RequestFromInsideAFrameRunsOnTheFollowingFrame) {
    int passes = 0;
    Resources::AddUnloadUnusedAssetsHook([&] { ++passes; });
    std::shared_ptr<engine::AsyncOperation> op;
    // The check on op keeps it to one request. The delegate is kept in a variable because the same
    // one is needed to unsubscribe.
    engine::Delegate<void()> once = [&] {
        if (!op) op = Resources::UnloadUnusedAssets();
    };
    Engine::Instance().onFrameStart() += once;
    Engine::Instance().Step(kDt);
    Engine::Instance().onFrameStart() -= once;
    ASSERT_TRUE(op);
    // The request came from inside the step that just ran, so that step must not serve it.
    EXPECT_FALSE(op->IsDone());
    EXPECT_EQ(passes, 0);
    Engine::Instance().Step(kDt);
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(passes, 1);
}

TEST_F(ResourcesTest, RemovedAndFailingHooksDoNotStopThePass) {
    std::vector<int> calls;
    const int first = Resources::AddUnloadUnusedAssetsHook([&] { calls.push_back(1); });
    Resources::AddUnloadUnusedAssetsHook([] { throw std::runtime_error("broken owner"); });
    Resources::AddUnloadUnusedAssetsHook([&] { calls.push_back(3); });
    // A null hook is refused with id 0.
    EXPECT_EQ(Resources::AddUnloadUnusedAssetsHook(nullptr), 0);
    Resources::RemoveUnloadUnusedAssetsHook(first);

    auto op = Resources::UnloadUnusedAssets();
    Engine::Instance().Step(kDt);
    EXPECT_TRUE(op->IsDone());
    // Only 3 is left: the first hook was removed, and the second threw without keeping the third
    // from running.
    EXPECT_EQ(calls, std::vector<int>{3});
    ASSERT_EQ(logs.size(), 1u);
    EXPECT_NE(logs[0].find("broken owner"), std::string::npos) << logs[0];
}

TEST_F(ResourcesTest, CollectRunsItsHooksAtOnceAndCounts) {
    int collected = 0;
    const int id = GC::AddCollectHook([&] { ++collected; });
    EXPECT_EQ(GC::CollectionCount(), 0);
    GC::Collect();
    EXPECT_EQ(GC::CollectionCount(), 1);
    EXPECT_EQ(collected, 1);
    GC::RemoveCollectHook(id);
    GC::Collect();
    // The count follows calls to Collect, not hooks: it reaches 2 while the removed hook stays at
    // one run.
    EXPECT_EQ(GC::CollectionCount(), 2);
    EXPECT_EQ(collected, 1);
}

struct Blob : engine::Object {
    explicit Blob(std::int64_t bytes) : Object("blob"), size(bytes) {}
    std::int64_t size;
};

TEST_F(ResourcesTest, MemorySizesComeFromTheInstalledProvider) {
    Blob blob(4096);
    EXPECT_EQ(engine::Profiler::GetRuntimeMemorySize(&blob), 0) << "no provider";
    // The cast holds because only Blob objects are passed in. The lambda does not check for null,
    // so the 0 expected for a null object has to come without calling it.
    engine::Profiler::SetMemorySizeProvider(
        [](const engine::Object* obj) { return static_cast<const Blob*>(obj)->size; });
    EXPECT_EQ(engine::Profiler::GetRuntimeMemorySize(&blob), 4096);
    EXPECT_EQ(engine::Profiler::GetRuntimeMemorySize(nullptr), 0);
    blob.size = -5;
    EXPECT_EQ(engine::Profiler::GetRuntimeMemorySize(&blob), 0) << "a negative answer is no size";
    engine::Profiler::SetMemorySizeProvider(
        [](const engine::Object*) -> std::int64_t { throw std::runtime_error("x"); });
    EXPECT_EQ(engine::Profiler::GetRuntimeMemorySize(&blob), 0);
    // The single line belongs to the throwing provider; the null object and the negative size gave
    // 0 without logging.
    EXPECT_EQ(logs.size(), 1u);
    engine::Profiler::SetMemorySizeProvider(nullptr);
    blob.size = 10;
    EXPECT_EQ(engine::Profiler::GetRuntimeMemorySize(&blob), 0);
}

}  // namespace
