/*
 * Checks when OVMemoryManager cleans memory and how it reports memory use by object type. The
 * first fixture drives engine time frame by frame, because a clean-up takes two steps: a
 * collection at once and an unload request on the next frame. Each trigger has its own minimum
 * spacing since the last clean-up, and the tests step to either side of it. The second fixture
 * supplies made-up object sizes and parts, so that the text of the report can be compared exactly.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/OVMemoryManager.h"
#include "engine/core/Engine.h"
#include "engine/core/Profiler.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace {

using engine::Engine;
using engine::GC;
using engine::Resources;

// Short enough that the frames of a clean-up hardly move the clock against limits of 10 seconds
// and more.
constexpr float kFrame = 0.02f;

class MemoryClean : public ::testing::Test {
protected:
    void SetUp() override {
        // Records the name of each script call, so a test can tell whether the scripts were told
        // separately from whether memory was cleaned.
        M().SetScriptObserver([this](std::string_view name) { told.emplace_back(name); });
    }
    void TearDown() override { M().SetScriptObserver(nullptr); }

    static OVMemoryManager& M() { return OVMemoryManager::Instance(); }
    static double Now() { return engine::Time::realtimeSinceStartup(); }
    static void Frame(float dt = kFrame) { Engine::Instance().Step(dt); }
    // One frame that brings real time to t.
    static void AdvanceTo(double t) { Frame(static_cast<float>(t - Now())); }
    // Lets a running clean-up finish its second step.
    static void Settle() {
        // The first frame asks for the unload and the second carries it out.
        Frame();
        Frame();
    }

    std::vector<std::string> told;
};

TEST_F(MemoryClean, TwoLowMemoryWarningsFiveSecondsApartCleanOnce) {
    M().OnLowMemory();
    EXPECT_TRUE(told.empty()) << "not more than 10 s since start";
    EXPECT_EQ(GC::CollectionCount(), 0);

    // At 11 s the warning passes the 10 s limit. The clean-up ends one frame later, at about 11.02
    // s, so the warning at 16 s comes less than 5 s after it and neither cleans nor tells the
    // scripts.
    AdvanceTo(11);
    M().OnLowMemory();
    Settle();
    AdvanceTo(16);
    M().OnLowMemory();
    Settle();
    EXPECT_EQ(told, std::vector<std::string>{"OVGameManager.OnLowMemory"});
    EXPECT_EQ(GC::CollectionCount(), 1);
    EXPECT_EQ(Resources::UnloadPassCount(), 1);
}

TEST_F(MemoryClean, AFailingScriptHandlerStillLeavesMemoryCleaned) {
    AdvanceTo(31);
    // Replaces the recording observer with one that throws. One collection is still counted, which
    // shows that the clean-up starts before the scripts are told; the other order would lose it.
    M().SetScriptObserver([](std::string_view) { throw std::runtime_error("handler failed"); });
    EXPECT_THROW(M().OnTrimMemory(), std::runtime_error) << "the script error reaches the caller";
    EXPECT_EQ(GC::CollectionCount(), 1);
    // No frame has passed since the call, so the clean-up is still between its two steps.
    EXPECT_FALSE(M().CanCleanupMemory());
}

TEST_F(MemoryClean, CollectionInOneFrameAndTheUnloadInTheNext) {
    AdvanceTo(20);
    M().Clean();
    EXPECT_EQ(GC::CollectionCount(), 1) << "collected at once";
    EXPECT_EQ(Resources::UnloadRequestCount(), 0);
    EXPECT_FALSE(M().CanCleanupMemory());
    // The time is stored when the clean-up starts, at 20 s, and again when its second step ends,
    // at 20.02 s. The spacing of later triggers is therefore measured from the end.
    EXPECT_FLOAT_EQ(M().GetLastCleanupTime(), 20.0f);

    M().Clean();
    EXPECT_EQ(GC::CollectionCount(), 1) << "a request while running is dropped";

    Frame();
    EXPECT_EQ(Resources::UnloadRequestCount(), 1) << "the unload is asked for on the next frame";
    EXPECT_EQ(Resources::UnloadPassCount(), 0) << "and not awaited";
    EXPECT_TRUE(M().CanCleanupMemory());
    EXPECT_FLOAT_EQ(M().GetLastCleanupTime(), static_cast<float>(20.0 + kFrame));
    Frame();
    EXPECT_EQ(Resources::UnloadPassCount(), 1);
    EXPECT_EQ(GC::CollectionCount(), 1);

    // Clean itself has no minimum spacing. It collects again only 0.02 s after the last clean-up
    // ended, because all it asks is that none is running.
    M().Clean();
    EXPECT_EQ(GC::CollectionCount(), 2) << "idle again";
}

TEST_F(MemoryClean, TrimMemoryWaitsThirtySecondsAfterASceneLoadCleanUp) {
    AdvanceTo(14);
    M().OnSceneLoaded();
    EXPECT_EQ(GC::CollectionCount(), 0) << "not more than 15 s";
    AdvanceTo(16);
    M().OnSceneLoaded();
    Settle();
    ASSERT_EQ(GC::CollectionCount(), 1);
    // Read only after Settle, because the second step moves this time forward by a frame.
    const double cleaned = M().GetLastCleanupTime();

    // 20 s would be enough for the 10 s limit of a low-memory warning or the 15 s limit of a scene
    // load, but not for a trim request. The empty list also shows that a scene load tells the
    // scripts nothing.
    AdvanceTo(cleaned + 20);
    M().OnTrimMemory();
    EXPECT_TRUE(told.empty());
    AdvanceTo(cleaned + 30);
    M().OnTrimMemory();
    EXPECT_TRUE(told.empty()) << "exactly 30 s is not more than 30 s";
    AdvanceTo(cleaned + 31);
    M().OnTrimMemory();
    Settle();
    EXPECT_EQ(told, std::vector<std::string>{"OVGameManager.OnTrimMemory"});
    EXPECT_EQ(GC::CollectionCount(), 2);
}

TEST_F(MemoryClean, AWarningWhileACleanUpRunsTellsTheScriptsButStartsNoOther) {
    AdvanceTo(11);
    M().Clean();
    ASSERT_EQ(GC::CollectionCount(), 1);
    // The next frame is long: the warning at its start passes the 10 s spacing while the
    // clean-up has yet to take its second step.
    engine::Delegate<void()> warn = [] { OVMemoryManager::Instance().OnLowMemory(); };
    // A frame-start handler runs before the clean-up's routine is resumed in that frame, which is
    // the only moment when 12 s have passed and the clean-up is still running.
    Engine::Instance().onFrameStart() += warn;
    Frame(12.0f);
    // Taken off again so that later frames do not send further warnings.
    Engine::Instance().onFrameStart() -= warn;
    EXPECT_EQ(told, std::vector<std::string>{"OVGameManager.OnLowMemory"});
    EXPECT_EQ(GC::CollectionCount(), 1) << "the clean-up request was dropped";
    // The long frame also let the first clean-up take its second step, so the manager is idle
    // again.
    EXPECT_TRUE(M().CanCleanupMemory());
}

TEST_F(MemoryClean, ResettingEveryMinuteKeepsThePeriodicCleanUpAway) {
    for (int second = 1; second <= 600; ++second) {
        Frame(1.0f);
        // The reset comes before Cleanup in the same second, so the time since the last reset
        // stays below 60 s at each call, well short of the 120 s limit.
        if (second % 60 == 0) M().ResetCleanTime();
        M().Cleanup();
    }
    EXPECT_EQ(GC::CollectionCount(), 0);

    // The last reset was at second 600, so the 121st round is the first that lies more than 120 s
    // after it.
    for (int second = 1; second <= 121; ++second) {
        Frame(1.0f);
        M().Cleanup();
    }
    EXPECT_EQ(GC::CollectionCount(), 1) << "without the reset it runs after more than 120 s";
}

TEST_F(MemoryClean, ACleanUpStoppedMidwayDoesNotBlockTheNext) {
    AdvanceTo(11);
    M().Clean();
    ASSERT_FALSE(M().CanCleanupMemory());
    // The stopped routine never reaches the step that would normally end the clean-up, so the
    // manager must notice in another way that nothing is running.
    Engine::Instance().Reset();  // stops every routine before its second step
    EXPECT_TRUE(M().CanCleanupMemory());
    M().Clean();
    EXPECT_EQ(GC::CollectionCount(), 2);
}

// ---------------------------------------------------------------- the report

struct Piece : engine::Object {
    explicit Piece(std::string name) : Object(std::move(name)) {}
};

// Stands in for a renderer: shared pieces always, own pieces outside loaded-object mode.
struct Holder : engine::Behaviour {
    // These pointers do not own the pieces; the fixture's list keeps them alive while a report is
    // made.
    std::vector<std::pair<OVMemoryManager::MemoryPart, const engine::Object*>> shared, own;
};

// Feeds the report with known numbers. Sizes are looked up by instance ID, and parts come from the
// Holder components that a test attaches, so a test decides both what an object weighs and what it
// refers to.
class MemoryReport : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Profiler::SetMemorySizeProvider([this](const engine::Object* obj) -> std::int64_t {
            const auto it = sizes.find(obj->GetInstanceID());
            // An object without a set size weighs nothing, so only the sizes a test sets show up
            // in the report.
            return it == sizes.end() ? 0 : it->second;
        });
        M().AddPartProvider([this](const engine::Component& c, bool loadedMode, const OVMemoryManager::PartSink& sink) {
            // Noted before the type check, so the mode is recorded for components that are not a
            // Holder too.
            modes.push_back(loadedMode);
            const auto* holder = dynamic_cast<const Holder*>(&c);
            if (!holder) return;
            for (const auto& [part, piece] : holder->shared) sink(part, piece);
            if (!loadedMode) {
                for (const auto& [part, piece] : holder->own) sink(part, piece);
            }
        });
    }
    void TearDown() override { engine::Profiler::SetMemorySizeProvider(nullptr); }

    static OVMemoryManager& M() { return OVMemoryManager::Instance(); }
    // The returned pointer stays valid as the list grows, because the list holds owning pointers
    // and the pieces themselves do not move.
    Piece* MakePiece(const std::string& name, double mib) {
        pieces.push_back(std::make_unique<Piece>(name));
        Size(pieces.back().get(), mib);
        return pieces.back().get();
    }
    void Size(const engine::Object* obj, double mib) {
        // Converts mebibytes to bytes: 0.25 becomes 262144. The tests use quarters and halves,
        // which two decimals show without rounding.
        sizes[obj->GetInstanceID()] = static_cast<std::int64_t>(mib * 1048576.0);
    }
    static std::vector<std::string> Lines(const std::string& report) {
        std::vector<std::string> out;
        std::size_t start = 0;
        // Each round takes the text up to the next line feed, so "a\nb\n" gives "a" and "b" and
        // leaves start at 4, the full length. A last line without a line feed would leave start
        // short of the end and fail the check below.
        for (std::size_t end; (end = report.find('\n', start)) != std::string::npos; start = end + 1) {
            out.push_back(report.substr(start, end - start));
        }
        EXPECT_EQ(start, report.size()) << "every line ends with a line feed";
        return out;
    }
    static std::string Zero(const std::string& name) {
        // The space at the end belongs to the format and is compared as well.
        return name + "Total: 0.00M  Mesh: 0.00M  Texture: 0.00M  Material: 0.00M  Animation: 0.00M  Audio: 0.00M ";
    }

    std::map<int, std::int64_t> sizes;
    std::vector<std::unique_ptr<Piece>> pieces;
    std::vector<bool> modes;
};

TEST_F(MemoryReport, AnEmptyRecordGivesSevenZeroLines) {
    // The lines follow the type numbers given to AddObject, from 0 for Scene to 6 for Other.
    EXPECT_EQ(M().GetRuntimeMemoryStatics(), Zero("Scene: ") + "\n" + Zero("Actor: ") + "\n" + Zero("Mount: ") + "\n" +
                                                 Zero("Effect: ") + "\n" + Zero("UI: ") + "\n" + Zero("Audio: ") +
                                                 "\n" + Zero("Other: ") + "\n");
}

TEST_F(MemoryReport, SharedPiecesAreCountedOnceUnderTheFirstTypeThatMeetsThem) {
    using Part = OVMemoryManager::MemoryPart;
    Piece* skin = MakePiece("skin", 2.0);  // a texture two actors share
    Piece* body = MakePiece("body", 0.5);  // their shared mesh
    Piece* own = MakePiece("own", 0.25);   // an instance's own material
    Piece* clip = MakePiece("clip", 1.0);
    Piece* ground = MakePiece("ground", 3.0);

    auto* terrain = engine::GameObject::Create("terrain");
    // The terrain is never passed to AddObject, yet its mesh appears in the Scene line.
    terrain->AddComponent<Holder>()->shared = {{Part::Mesh, ground}};

    auto* actorA = engine::GameObject::Create("actorA");
    // The parts hang on a child of the recorded object, so they are found only if the walk goes
    // down the hierarchy.
    auto* limb = engine::GameObject::Create("limb", actorA);
    auto* holderA = limb->AddComponent<Holder>();
    holderA->shared = {{Part::Texture, skin}, {Part::Mesh, body}};
    holderA->own = {{Part::Material, own}};
    auto* actorB = engine::GameObject::Create("actorB");
    auto* holderB = actorB->AddComponent<Holder>();
    holderB->shared = {{Part::Texture, skin}, {Part::Mesh, body}, {Part::Animation, clip}};
    holderB->own = {{Part::Material, own}};
    Size(actorA, 1.0);
    Size(actorB, 1.0);

    auto* sword = engine::GameObject::Create("sword");
    // The clip is offered as audio here but was met as an animation under actorB. A piece is
    // counted once whatever part it is offered as, so the Audio column stays at zero.
    sword->AddComponent<Holder>()->shared = {{Part::Texture, skin}, {Part::Audio, clip}};
    Size(sword, 0.5);
    auto* gone = engine::GameObject::Create("gone");
    // A large size, so that counting the destroyed object by mistake would be plain to see.
    Size(gone, 8.0);

    M().AddObject(actorA, 1, false);
    M().AddObject(actorB, 1, true);
    M().AddObject(actorA, 3, false);  // also recorded as an effect: counted under Actor only
    M().AddObject(sword, 3, false);
    M().AddObject(gone, 4, false);
    M().AddObject(nullptr, 4, false);
    // The registry still holds the entry when the report is made, so the report itself has to skip
    // dead objects.
    engine::Object::DestroyImmediate(gone);  // behind the registry's back

    const auto lines = Lines(M().GetRuntimeMemoryStatics());
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0],
              "Scene: Total: 3.00M  Mesh: 3.00M  Texture: 0.00M  Material: 0.00M  Animation: 0.00M  Audio: 0.00M ");
    // The total is 1.00 for each of the two actors, plus the mesh 0.50, the texture 2.00, the
    // material 0.25 and the clip 1.00, which makes 5.75. The texture and the mesh are offered by
    // both actors but added once.
    EXPECT_EQ(lines[1],
              "Actor: Total: 5.75M  Mesh: 0.50M  Texture: 2.00M  Material: 0.25M  Animation: 1.00M  Audio: 0.00M ");
    EXPECT_EQ(lines[2], Zero("Mount: "));
    EXPECT_EQ(lines[3],
              "Effect: Total: 0.50M  Mesh: 0.00M  Texture: 0.00M  Material: 0.00M  Animation: 0.00M  Audio: 0.00M ")
        << "the sword's texture and clip were already counted";
    EXPECT_EQ(lines[4], Zero("UI: ")) << "a destroyed object is skipped";
    EXPECT_EQ(lines[5], Zero("Audio: "));
    EXPECT_EQ(lines[6], Zero("Other: "));

    // If the set of counted pieces were carried over from the first report, this one would show
    // zeros.
    EXPECT_EQ(M().GetRuntimeMemoryStatics(), lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n" + lines[3] + "\n" +
                                                 lines[4] + "\n" + lines[5] + "\n" + lines[6] + "\n")
        << "every report counts afresh";
}

TEST_F(MemoryReport, LoadedObjectsAreWalkedInLoadedObjectMode) {
    using Part = OVMemoryManager::MemoryPart;
    Piece* own = MakePiece("own", 1.0);
    auto* loaded = engine::GameObject::Create("loaded");
    loaded->AddComponent<Holder>()->own = {{Part::Material, own}};
    M().AddObject(loaded, 6, true);
    EXPECT_EQ(M().GetMark(loaded, 6), OVMemoryManager::LoadedMark);

    // Drops what earlier calls may have recorded, so that only the next report is judged.
    modes.clear();
    auto lines = Lines(M().GetRuntimeMemoryStatics());
    EXPECT_EQ(lines[6], Zero("Other: ")) << "a loaded object's own pieces are not counted";
    // Without this check the loop below would pass even if no component had been visited.
    EXPECT_FALSE(modes.empty());
    for (bool mode : modes) EXPECT_TRUE(mode);

    M().AddObject(loaded, 6, false);  // a later call overwrites the mark
    EXPECT_EQ(M().GetMark(loaded, 6), OVMemoryManager::InstanceMark);
    lines = Lines(M().GetRuntimeMemoryStatics());
    EXPECT_EQ(lines[6],
              "Other: Total: 1.00M  Mesh: 0.00M  Texture: 0.00M  Material: 1.00M  Animation: 0.00M  Audio: 0.00M ");
}

TEST_F(MemoryReport, RemovingForgetsTheFirstTableThatHoldsTheObject) {
    auto* obj = engine::GameObject::Create("obj");
    // Type 5 is recorded before type 2 on purpose: the tables are searched in the order they were
    // made, not by type number. Each RemoveObject call forgets the object in one table only, so an
    // object recorded twice needs two calls.
    M().AddObject(obj, 5, false);
    M().AddObject(obj, 2, false);
    M().RemoveObject(nullptr);
    M().RemoveObject(obj);
    // A mark of 0 means that the table does not hold the object.
    EXPECT_EQ(M().GetMark(obj, 5), 0) << "the Audio table was made first";
    EXPECT_EQ(M().GetMark(obj, 2), OVMemoryManager::InstanceMark);
    M().RemoveObject(obj);
    EXPECT_EQ(M().GetMark(obj, 2), 0);
}

}  // namespace
