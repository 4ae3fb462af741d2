/*
 * Drives the clip cache by frames of fixed length and checks which callbacks run, which clips stay
 * stored and when idle ones are unloaded. A test writes bundles into a temporary asset directory,
 * requests clips through the assets manager and steps 0.25 s frames until the load has finished.
 * Callbacks write into the fixture's string list, so their order and the skeleton and clip names
 * are compared in one assertion. The idle time before unloading is a static shared by the whole
 * process, so a test that changes it relies on the teardown to put it back.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Time.h"
#include "tests/support/AssetsFixture.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Clip = OVAnimationClipManager::Clip;

// Callbacks made by this fixture write into its members, so pending frames have to run while the
// fixture object still exists.
class ClipTest : public ovtest::AssetsFixture {
protected:
    // Some tests set the static cache time to 0; without this reset, later tests would see their
    // idle clips vanish within a frame. 10 is also the value the idle timing test counts on.
    void TearDown() override {
        OVAssetsManager::AnimRefCacheTime = 10.0f;
        AssetsFixture::TearDown();
    }
    // The bundle path comes from BundleName, so the file lies where the manager looks for that
    // skeleton and clip. The pair hero and fly, for example, is looked up as anim/hero_fly.bundle.
    void WriteClip(const std::string& skeleton, const std::string& clip) {
        engine::BundleWriter w;
        w.AddAnimationClip(clip, 1.5f);
        Write(w, OVAnimationClipManager::BundleName(skeleton, clip));
    }
    // A callback recording "<tag> <skeleton>/<clip>" and "(none)" for no clip.
    OVAssetsManager::LoadAnimAction Record(const std::string& tag) {
        return OVAssetsManager::LoadAnimAction(
            [this, tag](const Clip& clip, const std::string& s, const std::string& a) {
                // An empty clip pointer marks a failed load, and the suffix makes that visible in
                // the same string as the order of calls.
                calls.push_back(tag + " " + s + "/" + a + (clip ? "" : " (none)"));
                last = clip;
            });
    }
    // Counts log lines holding the text, not occurrences, so a line with the text twice adds one.
    std::size_t ErrorCount(const std::string& part) const {
        std::size_t n = 0;
        for (const std::string& line : ErrorLines()) n += line.find(part) != std::string::npos;
        return n;
    }
    // Loads the pair and waits for it.
    Clip Loaded(const std::string& skeleton, const std::string& clip) {
        // The empty action means no callback is wanted, so the loop below polls the cache instead.
        // It gives up after ten frames, 2.5 s, and then returns null, which callers have to check.
        mgr().LoadAnimation(skeleton, clip, {});
        for (int i = 0; i < 10 && !mgr().GetAnimClip(skeleton, clip); ++i) Frame(0.25f);
        return mgr().GetAnimClip(skeleton, clip);
    }

    std::vector<std::string> calls;
    Clip last;
};

TEST_F(ClipTest, AStoredClipIsAnsweredInsideTheCallAndAConcurrentRequestJoinsTheLoad) {
    WriteClip("hero", "run");
    mgr().LoadAnimation("hero", "run", Record("a"));
    // The first load is still running here, so this request has to be added to it rather than
    // start another. That no callback has run yet is what proves the load is asynchronous.
    mgr().LoadAnimation("hero", "run", Record("b"));
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(OVAnimationClipManager::Instance().IsLoadingPair("hero", "run"));
    Frames(4, 0.25f);
    // One load for both: each waiting callback is called once.
    EXPECT_THAT(calls, ElementsAre("a hero/run", "b hero/run"));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->GetName(), "run");
    EXPECT_EQ(mgr().GetAnimClip("hero", "run"), last);
    EXPECT_FALSE(OVAnimationClipManager::Instance().IsLoadingPair("hero", "run"));

    calls.clear();
    // Keeps the pointer from the first load, so the comparison below shows that the same clip
    // object is handed out, not an equal copy.
    const Clip first = last;
    mgr().LoadAnimation("hero", "run", Record("c"));
    // No frame has been stepped since the request, so a stored clip must be answered before
    // LoadAnimation returns.
    EXPECT_THAT(calls, ElementsAre("c hero/run"));
    EXPECT_EQ(last, first);
    // Names are kept as passed.
    EXPECT_EQ(mgr().GetAnimClip("Hero", "run"), nullptr);
}

TEST_F(ClipTest, AMissingClipIsRememberedAndAnsweredWithNone) {
    mgr().LoadAnimation("hero", "fly", Record("a"));
    // True here does not mean that a file was found: there is none. The answer turns false once
    // the load has failed.
    EXPECT_TRUE(mgr().IsAnimFileExist("hero", "fly"));
    Frames(4, 0.25f);
    EXPECT_THAT(calls, ElementsAre("a hero/fly (none)"));
    EXPECT_FALSE(mgr().IsAnimFileExist("hero", "fly"));
    EXPECT_EQ(ErrorCount("_LoadAnimationAsync Load File: "), 1u);
    EXPECT_THAT(ErrorLines().back(), HasSubstr("anim/hero_fly.bundle"));

    // Asked again (as the actor animation would, every frame): answered at once, no new load.
    calls.clear();
    for (int i = 0; i < 5; ++i) {
        mgr().LoadAnimation("hero", "fly", Record("b"));
        Frame(0.25f);
    }
    // Five requests give five answers, while the error count stays at one, so the failure was
    // answered from memory and the file was not tried again.
    EXPECT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls.front(), "b hero/fly (none)");
    EXPECT_EQ(ErrorCount("_LoadAnimationAsync Load File: "), 1u);
}

TEST_F(ClipTest, ABundleWithoutAClipCountsAsMissing) {
    engine::BundleWriter w;
    // The bundle itself is valid and loads, but it holds a shader alone, which separates this case
    // from a missing file.
    w.AddShader("not a clip");
    Write(w, "anim/hero_odd.bundle");
    mgr().LoadAnimation("hero", "odd", Record("a"));
    Frames(4, 0.25f);
    EXPECT_THAT(calls, ElementsAre("a hero/odd (none)"));
    EXPECT_EQ(mgr().GetAnimClip("hero", "odd"), nullptr);
    EXPECT_FALSE(mgr().IsAnimFileExist("hero", "odd"));
}

TEST_F(ClipTest, AThrowingCallbackIsLoggedAndTheOthersStillRun) {
    WriteClip("hero", "jump");
    mgr().LoadAnimation("hero", "jump",
                        OVAssetsManager::LoadAnimAction([](const Clip&, const std::string&, const std::string&) {
                            // The throwing callback is registered first, so the recorder after it
                            // proves that the exception does not stop the remaining callbacks or
                            // the storing of the clip.
                            throw std::runtime_error("boom");
                        }));
    mgr().LoadAnimation("hero", "jump", Record("after"));
    Frames(4, 0.25f);
    EXPECT_THAT(calls, ElementsAre("after hero/jump"));
    EXPECT_EQ(ErrorCount("Load Assets anim/hero_jump.bundle DoAction Exception: boom"), 1u);
    EXPECT_NE(mgr().GetAnimClip("hero", "jump"), nullptr);
}

TEST_F(ClipTest, AnIdleClipGoesInTheFirstFrameTenSecondsAfterItsLastReference) {
    WriteClip("hero", "idle");
    WriteClip("hero", "walk");
    const Clip idle = Loaded("hero", "idle");
    const Clip walk = Loaded("hero", "walk");
    ASSERT_TRUE(idle && walk);
    mgr().IncAnimRefCount("hero", "idle");
    mgr().IncAnimRefCount("hero", "walk");
    mgr().DecAnimRefCount("hero", "idle");
    mgr().DecAnimRefCount("hero", "walk");
    // Both clips lose their last reference at this moment, so the 10 s are counted from here: 20
    // frames, then 19, then 1, at 0.25 s each.
    const double released = engine::Time::realtimeSinceStartup();
    Frames(20, 0.25f);                      // 5 s
    mgr().IncAnimRefCount("hero", "walk");  // referenced again before its time
    Frames(19, 0.25f);                      // 9.75 s
    EXPECT_TRUE(idle->IsAlive());
    Frame(0.25f);  // 10 s
    EXPECT_DOUBLE_EQ(engine::Time::realtimeSinceStartup() - released, 10.0);
    EXPECT_FALSE(idle->IsAlive());
    EXPECT_EQ(mgr().GetAnimClip("hero", "idle"), nullptr);
    EXPECT_EQ(OVAnimationClipManager::Instance().GetAnimRefInfo("hero", "idle"), nullptr);
    EXPECT_EQ(OVAnimationClipManager::Instance().IdleRefRecords(), 1);
    // Another 10 s pass, so the walk clip outlives the full idle time counted from its release,
    // because it was referenced again at 5 s.
    Frames(40, 0.25f);
    EXPECT_TRUE(walk->IsAlive());
    EXPECT_EQ(OVAnimationClipManager::Instance().GetAnimRefInfo("hero", "walk")->RefCount, 1);
    // A clip loaded and never referenced stays.
    EXPECT_NE(Loaded("hero", "idle"), nullptr);
    // 60 frames are 15 s, well past the idle time. The clip stays because the wait starts when a
    // count falls back to zero, and this one was not counted since its reload.
    Frames(60, 0.25f);
    EXPECT_NE(mgr().GetAnimClip("hero", "idle"), nullptr);
}

TEST_F(ClipTest, IdleClipsOfOneSkeletonGoOnePerFrameInRecordOrder) {
    std::vector<Clip> hero;
    // The names are deliberately out of alphabetical order, so the test can tell record order from
    // sorted order.
    for (const char* name : {"c", "a", "b"}) {
        WriteClip("hero", name);
        hero.push_back(Loaded("hero", name));
        ASSERT_NE(hero.back(), nullptr);
    }
    WriteClip("wolf", "bite");
    const Clip wolf = Loaded("wolf", "bite");
    for (const char* name : {"c", "a", "b"}) {
        mgr().IncAnimRefCount("hero", name);
        mgr().DecAnimRefCount("hero", name);
    }
    mgr().IncAnimRefCount("wolf", "bite");
    mgr().DecAnimRefCount("wolf", "bite");
    // With no waiting time every released clip is due at once, which leaves the limit per frame as
    // the one thing that spaces them out.
    OVAssetsManager::AnimRefCacheTime = 0.0f;  // what the scripts' tuning call sets

    auto alive = [&] {
        std::string out;
        // The name is read from living clips alone; a dash stands for an unloaded one. All loaded
        // would read "cab wolf".
        for (const Clip& c : hero) out += c->IsAlive() ? c->GetName() : "-";
        return out + (wolf->IsAlive() ? " wolf" : " -");
    };
    Frame(0.25f);
    // One hero clip and the wolf clip go in the same frame, so the limit of one counts per
    // skeleton and not for the whole cache.
    EXPECT_EQ(alive(), "-ab -");
    Frame(0.25f);
    EXPECT_EQ(alive(), "--b -");
    Frame(0.25f);
    EXPECT_EQ(alive(), "--- -");
}

TEST_F(ClipTest, CallbacksStayRegisteredUntilRemoved) {
    WriteClip("hero", "swim");
    // Both actions are kept in variables because the removal further down needs the same action
    // that was registered.
    const OVAssetsManager::LoadAnimAction kept = Record("kept");
    const OVAssetsManager::LoadAnimAction removed = Record("removed");
    mgr().LoadAnimation("hero", "swim", kept);
    mgr().LoadAnimation("hero", "swim", removed);
    Frames(4, 0.25f);
    ASSERT_THAT(calls, ElementsAre("kept hero/swim", "removed hero/swim"));
    mgr().RemoveAnimation("hero", "swim", removed);
    mgr().RemoveAnimation("nobody", "swim", removed);  // nothing registered: nothing happens

    // The clip goes; the next load calls the callbacks still registered.
    mgr().IncAnimRefCount("hero", "swim");
    mgr().DecAnimRefCount("hero", "swim");
    OVAssetsManager::AnimRefCacheTime = 0.0f;
    Frame(0.25f);
    ASSERT_EQ(mgr().GetAnimClip("hero", "swim"), nullptr);
    calls.clear();
    mgr().LoadAnimation("hero", "swim", Record("new"));
    Frames(4, 0.25f);
    // The kept action was passed to the earlier load alone, yet it runs again, ahead of the new
    // one. The removed action stays silent.
    EXPECT_THAT(calls, ElementsAre("kept hero/swim", "new hero/swim"));
}

TEST_F(ClipTest, SetAnimClipNeverReplacesAStoredClip) {
    auto a = std::make_shared<engine::AnimationClip>("a");
    auto b = std::make_shared<engine::AnimationClip>("b");
    // Stores the clip directly, with no bundle on disk, so the load path plays no part.
    mgr().SetAnimClip("hero", "x", a);
    mgr().SetAnimClip("hero", "x", b);
    EXPECT_EQ(mgr().GetAnimClip("hero", "x"), a);
    // A decrement without a record does nothing.
    mgr().DecAnimRefCount("hero", "x");
    EXPECT_EQ(OVAnimationClipManager::Instance().GetAnimRefInfo("hero", "x"), nullptr);
}

TEST_F(ClipTest, CheckAnimExistAnswersFromItsMemoryAfterTheFirstCall) {
    WriteClip("hero", "here");
    EXPECT_FALSE(mgr().CheckAnimExist("hero", "later"));
    EXPECT_TRUE(mgr().CheckAnimExist("hero", "here"));
    // The two files now swap roles: the missing one appears and the present one is deleted.
    // Unchanged answers below prove that the disk is not asked again for a known pair.
    WriteClip("hero", "later");
    std::filesystem::remove(dir.Join("anim/hero_here.bundle"));
    EXPECT_FALSE(mgr().CheckAnimExist("hero", "later"));
    EXPECT_TRUE(mgr().CheckAnimExist("hero", "here"));
    EXPECT_FALSE(mgr().CheckAnimExist("", "here"));
    EXPECT_FALSE(mgr().CheckAnimExist("hero", ""));
}

}  // namespace
