#pragma once
// The boot and main-loop singleton: turns the engine's callbacks into the
// start-up sequence, the six boot states and, from the last state on, the
// main loop that steps every manager in a fixed order.

#include <cstdint>
#include <exception>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/OVLogManager.h"
#include "engine/core/Delegate.h"
#include "engine/scene/SceneManager.h"
#include "engine/text/Format.h"

class OVGame {
public:
    enum class GameState : std::int32_t {
        State_Init = 0,
        State_InitSDK = 1,
        State_InitLoad = 2,
        State_Update = 3,
        State_Start = 4,
        State_Game = 5,
    };

    // Application keys of the outside analytics wrapper (build settings).
    static constexpr const char* MTAAppKeyForiOS = "IOVG4K2N8Q1Z";
    static constexpr const char* MTAAppKeyForAndroid = "AOVG7M3P5R9X";

    static OVGame& Instance();

    bool UseTestServer = false;

    // Engine moments, forwarded by the entry component.
    void OnStartUp();
    void OnFirstFrame();
    void OnUpdate();
    void OnLateUpdate();
    void OnFixedUpdate();
    void OnApplicationPause(bool paused);
    void OnApplicationQuit();

    // Native entry points.
    void OnMessage(const std::string& str);
    void OnEventFromSdk(const std::string& command);

    std::string GetSDKSystemLanguage() const { return mSDKSystemLanguage; }
    std::string GetGiftcardID() const { return mGiftcardID; }
    bool IsAgreePrivcy() const { return mIsAgreePrivcy; }
    GameState GetState() const { return m_State; }
    bool Gaming() const { return m_State > GameState::State_Update; }

    // One error line: formatted when arguments are given, taken unchanged
    // otherwise. The log manager's LogError; kept for the callers that use it.
    static void ErrorInfo(std::string_view format, std::span<const engine::FormatArg> args);
    template <class... A>
    static void ErrorInfo(std::string_view format, A&&... args) {
        const engine::FormatArg list[] = {engine::FormatArg(std::forward<A>(args))..., engine::FormatArg()};
        ErrorInfo(format, std::span<const engine::FormatArg>(list, sizeof...(A)));
    }

    static void OVProfilerB(const std::string& name) { (void)name; }
    static void OVProfilerE() {}

    void InitPlatform();
    void InitHostSDK();
    void InitMTA() {}
    static std::int64_t TickToMilliSec(std::int64_t ticks) { return ticks / 10000; }
    void InitLog() {}
    void InitSettings() {}
    void InitData() {}

    void UpdateMainLoop();
    void UpdateMsg();
    void UpdateTick();

    // The frame-rate counter, switched by the scripts.
    static bool sFps;
    static std::int64_t sLastFps;

    // Diagnostics: called with each main-loop step's name just before the step
    // runs. Tests use it to watch the order and to make a step fail.
    using StepObserver = std::function<void(std::string_view step)>;
    void SetStepObserver(StepObserver observer) { m_StepObserver = std::move(observer); }

    // The clock of the frame-rate counter, in milliseconds (the monotonic tick
    // unless replaced; tests drive it by hand).
    using MillisecondClock = std::function<std::int64_t()>;
    void SetFrameRateClock(MillisecondClock clock) { m_FrameRateClock = std::move(clock); }


private:
    OVGame() = default;

    void UpdateState();
    void StartBeforeAutoUpdate();
    void StartClient();
    void DelayStartClient();
    void UIAndAssetStep();
    void ReadSdkEvent(const std::string& command);
    void LogEvent(const char* text);
    void OnSceneLoaded(engine::Scene& scene, engine::LoadSceneMode mode);
    template <class F>
    void RunStep(std::string_view name, F&& step) {
        if (m_StepObserver) m_StepObserver(name);
        step();
    }

    GameState m_State = GameState::State_Init;
    std::string mSDKSystemLanguage;
    std::string mGiftcardID;
    bool mIsAgreePrivcy = false;
    std::int64_t mFrameCount = 0;
    std::int64_t mLastFrameTime = 0;

    engine::Delegate<void(engine::Scene&, engine::LoadSceneMode)> m_SceneLoadedHandler;
    StepObserver m_StepObserver;
    MillisecondClock m_FrameRateClock;
};
