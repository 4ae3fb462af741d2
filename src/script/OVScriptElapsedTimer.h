#pragma once
// A profiling aid: how long the frame's main steps, the script callbacks and
// script-chosen sections take, summed over a number of frames and handed to a
// caller-supplied callback. The framework brackets its steps with Start and Stop
// every frame and the scripts bracket their own sections through
// CS_OVScriptElapsedTimer_Start/Stop; all of these return at once unless a
// sampling run is active. Nothing in the client starts a run: SampleStart and
// SampleStop are for a debugging tool.
//
// A category's total is kept under the key "Total" (and every Update bracket
// counts as the total, whatever its key); other keys are sections of their
// category. Every Update stop reports the number of frames sampled so far, and
// every `totalSampleFrames` of them the result goes to the end callback and a
// fresh result begins; the run goes on until SampleStop. Main thread only.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

enum class LuaElapsedSampleType : int {
    Update = 0,
    LuaTimer = 1,
    LuaActivity = 2,
    LuaActor = 3,
    LuaMsg = 4,
    CSActor = 5,
    LaterUpdate = 6,
    Custom = 7,
    // A count of the categories above, not a category.
    Max = 8,
};

// A stopwatch that sums the time between its starts and stops; a start while it
// runs and a stop while it is stopped change nothing.
struct ScriptStopwatch {
    std::chrono::nanoseconds elapsed{0};
    bool running = false;
    std::int64_t startedAt = 0;

    void Start(std::int64_t now);
    void Stop(std::int64_t now);
};

struct ScriptTimeInfo {
    ScriptStopwatch timer;
    // Number of starts.
    int count = 0;
};

struct ScriptTimeSampleResult {
    static constexpr std::size_t CategoryCount = static_cast<std::size_t>(LuaElapsedSampleType::Max);
    using SectionMap = std::map<std::string, ScriptTimeInfo, std::less<>>;

    std::chrono::system_clock::time_point sampleStartTime{};
    std::chrono::system_clock::time_point sampleStopTime{};
    // The active scene's name when the run's first Update frame began.
    std::string sampleSceneName;
    // Per category: its total, and its sections by key.
    std::array<ScriptTimeInfo, CategoryCount> totalTimerCache{};
    std::array<SectionMap, CategoryCount> timerCache{};

    const ScriptTimeInfo& Total(LuaElapsedSampleType type) const {
        return totalTimerCache[static_cast<std::size_t>(type)];
    }
    // The section of a key, or null.
    const ScriptTimeInfo* Section(LuaElapsedSampleType type, std::string_view key) const;
};

class OVScriptElapsedTimer {
public:
    using SamplingCallBack = std::function<void(int framesSampled)>;
    using SampleEndCallBack = std::function<void(const ScriptTimeSampleResult& result)>;
    // Monotonic nanoseconds.
    using ClockSource = std::int64_t (*)();

    static constexpr int DefaultTotalSampleFrames = 1000;
    static constexpr const char* TotalKey = "Total";

    static OVScriptElapsedTimer& Instance();

    // Both do nothing unless a run is active; a type outside the categories is ignored.
    void Start(std::string_view key, LuaElapsedSampleType type);
    void Stop(std::string_view key, LuaElapsedSampleType type);

    // Begins a run: fresh result, the callbacks, "ScriptElapsedTimer.SampleStart" on the
    // debug console.
    void SampleStart(int totalFrames, SamplingCallBack onSampling, SampleEndCallBack onSampleEnd);
    // Ends the run: reports the frames sampled and the result so far, forgets the callbacks,
    // "ScriptElapsedTimer.SampleStop" on the debug console.
    void SampleStop();

    bool IsRuning() const { return m_isRuning; }
    // Also tells the scripts: sets OVElapsedSample.IsRuning to the flag through the call gateway
    // (a failure, such as a missing OVElapsedSample, is logged).
    void SetIsRuning(bool on);

    int TotalSampleFrames() const { return m_totalSampleFrames; }
    const ScriptTimeSampleResult& Result() const { return m_sampleResult; }

    // A fresh result: every category with a zero total and no sections.
    void Init();

    // Replaces the clock (tests); nullptr restores the steady clock.
    static void SetClockSource(ClockSource source);
    // Ends any run silently and restores the defaults (tests).
    void ResetForTests();

private:
    OVScriptElapsedTimer() = default;

    int m_totalSampleFrames = DefaultTotalSampleFrames;
    bool m_isRuning = false;
    ScriptTimeSampleResult m_sampleResult;
    SamplingCallBack m_SamplingCallBack;
    SampleEndCallBack m_SampleEndCallBack;
};
