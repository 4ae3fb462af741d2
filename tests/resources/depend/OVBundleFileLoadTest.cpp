// The managers' asynchronous load of one bundle file inside a routine.

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "resources/OVBundleFileLoad.h"
#include "tests/support/TempDir.h"

namespace {

// Filled in by the routine and read by the test, since a routine has no return value here that the
// test could look at.
struct Seen {
    bool resumed = false;
    bool started = false;
    bool bundle = false;
    std::string error;
};

// The path is taken by value, so the routine keeps its own copy after the caller's temporary
// string is gone. The result is written through a pointer, which has to stay valid until the
// routine has ended.
engine::Routine LoadAndLook(std::string path, Seen* seen) {
    OVBundleFileLoad load;
    co_await load.Run(path);
    seen->resumed = true;
    seen->started = load.Started();
    seen->bundle = load.GetBundle() != nullptr;
    seen->error = load.GetError();
    // Unloads what was loaded, so one case leaves no bundle behind for the next.
    if (engine::AssetBundle* bundle = load.GetBundle()) bundle->Unload(true);
}

TEST(BundleFileLoad, AwaitsTheLoadOrEndsAtOnceWhenItCannotStart) {
    ovtest::TempDir dir;
    std::string error;
    ASSERT_TRUE(engine::BundleWriter("one").AddShader("s").Write(dir.Join("one.bundle"), error)) << error;
    dir.WriteFile("broken.bundle", "not a zip");
    // With this hook the load cannot even start, unlike the broken and missing files, which start
    // and then yield no bundle.
    engine::AssetBundle::SetLoadHook(dir.Join("refused.bundle"), {1, false, true, false});

    struct Case {
        const char* file;
        bool resumedAtOnce;  // before any frame
        bool started;
        bool bundle;
    };
    const Case cases[] = {
        {"one.bundle", false, true, true},
        {"broken.bundle", false, true, false},
        {"missing.bundle", false, true, false},
        {"refused.bundle", true, false, false},
    };
    for (const Case& c : cases) {
        // Lives for one pass of the loop; the single step below must finish the routine before it
        // goes out of scope.
        Seen seen;
        engine::Engine::Instance().StartRoutine(LoadAndLook(dir.Join(c.file), &seen));
        EXPECT_EQ(seen.resumed, c.resumedAtOnce) << c.file;
        engine::Engine::Instance().Step(0.02f);  // an asynchronous load ends at the next frame's start
        EXPECT_TRUE(seen.resumed) << c.file;
        EXPECT_EQ(seen.started, c.started) << c.file;
        EXPECT_EQ(seen.bundle, c.bundle) << c.file;
        // An error text goes with a load that did not start. A broken or missing file leaves the
        // text empty, so callers must test the bundle as well.
        EXPECT_EQ(seen.error.empty(), c.started) << c.file << ": " << seen.error;
    }
    // The hooks are static and would otherwise reach into later tests.
    engine::AssetBundle::ClearLoadHooks();
}

}  // namespace
