// Where the client's routines run: on the entry component while it is there,
// otherwise on the engine or nowhere, as the caller asks.

#include <gtest/gtest.h>

#include "core/GameInterface.h"
#include "engine/core/Engine.h"
#include "engine/core/Routine.h"
#include "engine/scene/GameObject.h"
#include "tests/support/ClientHarness.h"

namespace {

using Fallback = GameInterface::RoutineFallback;

// Counts its start and its resumption one frame later.
engine::Routine CountSteps(int* steps) {
    ++*steps;
    co_await engine::NextFrame{};
    ++*steps;
}

TEST(RoutineHost, WithoutTheEntryTheRoutineRunsOnTheEngineOrNotAtAll) {
    ASSERT_EQ(GameInterface::Instance(), nullptr);
    struct Case {
        Fallback fallback;
        bool started;
        int steps;
    };
    const Case cases[] = {{Fallback::Engine, true, 2}, {Fallback::None, false, 0}};
    for (const Case& c : cases) {
        int steps = 0;
        EXPECT_EQ(GameInterface::StartRoutine(CountSteps(&steps), c.fallback), c.started);
        engine::Engine::Instance().Step(0.02f);
        engine::Engine::Instance().Step(0.02f);
        EXPECT_EQ(steps, c.steps) << static_cast<int>(c.fallback);
    }
}

TEST(RoutineHost, OnTheEntryTheRoutineStopsWithIt) {
    ClientHarness client;
    client.Boot();
    ASSERT_NE(GameInterface::Instance(), nullptr);
    for (Fallback fallback : {Fallback::Engine, Fallback::None}) {
        int steps = 0;
        EXPECT_TRUE(GameInterface::StartRoutine(CountSteps(&steps), fallback));
        client.Frame();
        EXPECT_EQ(steps, 2);
    }
    int steps = 0;
    GameInterface::StartRoutine(CountSteps(&steps));
    EXPECT_EQ(steps, 1);
    engine::Object::DestroyImmediate(GameInterface::Instance()->GetGameObject());
    client.Frame();
    EXPECT_EQ(steps, 1);  // stopped with its host, not moved to the engine
}

}  // namespace
