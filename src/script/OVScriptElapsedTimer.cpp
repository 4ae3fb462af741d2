/*
 * Sums bracketed time into one shared result while the running flag is set. Start picks a slot,
 * either the category's total or a keyed section, and starts its stopwatch; Stop finds the same
 * slot and adds the span. The Update bracket also drives the run: its first Start stamps time and
 * scene, and its Stop reports progress, then delivers and resets a full result. SampleStart stores
 * the callbacks before it raises the flag, and SampleStop lowers the flag before it takes them out
 * and reports a last time.
 */
#include "script/OVScriptElapsedTimer.h"

#include <atomic>
#include <utility>

#include "core/OVDefaultLog.h"
#include "engine/scene/SceneManager.h"
#include "lualib/LuaApi.h"
#include "lualib/OVLuaGuard.h"
#include "script/LuaScriptError.h"
#include "script/OVLuaGateway.h"
#include "script/OVLuaScripteManager.h"
#include "script/OVLuaStack.h"

namespace {

std::int64_t SteadyNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::atomic<OVScriptElapsedTimer::ClockSource> s_Clock{&SteadyNow};

std::int64_t Now() { return s_Clock.load(std::memory_order_relaxed)(); }

// Scripts hand any integer as the type; only the categories index the result.
bool IsCategory(LuaElapsedSampleType type) {
    const int t = static_cast<int>(type);
    // Max is excluded because the result's arrays have exactly Max slots: 7 passes, 8 and -1 do
    // not.
    return t >= 0 && t < static_cast<int>(LuaElapsedSampleType::Max);
}

void DebugConsole(const std::string& line) { OVDefaultLog().Log(line); }

// OVElapsedSample.IsRuning = <argument 1>, with the scripts' own indexing rules (and errors).
int SetRunningFlag(lua_State* L) {
    // A missing OVElapsedSample raises a Lua error in lua_setfield, so SetIsRuning runs this
    // through the gateway and not directly.
    lua_getglobal(L, "OVElapsedSample");
    lua_pushvalue(L, 1);
    lua_setfield(L, -2, "IsRuning");
    return 0;
}

}  // namespace

void ScriptStopwatch::Start(std::int64_t now) {
    // The first start of a span wins: starts at 100 and 150 followed by a stop at 300 add 200 ns,
    // not 150.
    if (running) return;
    running = true;
    startedAt = now;
}

void ScriptStopwatch::Stop(std::int64_t now) {
    if (!running) return;
    running = false;
    elapsed += std::chrono::nanoseconds(now - startedAt);
}

const ScriptTimeInfo* ScriptTimeSampleResult::Section(LuaElapsedSampleType type, std::string_view key) const {
    if (!IsCategory(type)) return nullptr;
    const SectionMap& sections = timerCache[static_cast<std::size_t>(type)];
    const auto it = sections.find(key);
    return it == sections.end() ? nullptr : &it->second;
}

OVScriptElapsedTimer& OVScriptElapsedTimer::Instance() {
    static OVScriptElapsedTimer s_instance;
    return s_instance;
}

void OVScriptElapsedTimer::Init() { m_sampleResult = ScriptTimeSampleResult{}; }

void OVScriptElapsedTimer::Start(std::string_view key, LuaElapsedSampleType type) {
    if (!m_isRuning || !IsCategory(type)) return;
    const auto category = static_cast<std::size_t>(type);
    if (type == LuaElapsedSampleType::Update || key == TotalKey) {
        ScriptTimeInfo& total = m_sampleResult.totalTimerCache[category];
        // Tested before the count is raised below, so only the first Update bracket after an Init
        // stamps the result.
        if (type == LuaElapsedSampleType::Update && total.count == 0) {
            m_sampleResult.sampleStartTime = std::chrono::system_clock::now();
            m_sampleResult.sampleSceneName = engine::SceneManager::GetActiveScene().name;
        }
        total.timer.Start(Now());
        ++total.count;
        return;
    }
    ScriptTimeSampleResult::SectionMap& sections = m_sampleResult.timerCache[category];
    auto it = sections.find(key);
    if (it == sections.end()) it = sections.emplace(std::string(key), ScriptTimeInfo{}).first;
    it->second.timer.Start(Now());
    ++it->second.count;
}

void OVScriptElapsedTimer::Stop(std::string_view key, LuaElapsedSampleType type) {
    if (!m_isRuning || !IsCategory(type)) return;
    // Read before the map lookup, so the cost of the search is not charged to the section; Start
    // reads the clock after its lookup for the same effect.
    const std::int64_t now = Now();
    const auto category = static_cast<std::size_t>(type);
    if (type != LuaElapsedSampleType::Update && key != TotalKey) {
        ScriptTimeSampleResult::SectionMap& sections = m_sampleResult.timerCache[category];
        const auto it = sections.find(key);
        if (it != sections.end()) it->second.timer.Stop(now);
        return;
    }
    ScriptTimeInfo& total = m_sampleResult.totalTimerCache[category];
    total.timer.Stop(now);
    if (type != LuaElapsedSampleType::Update) return;
    // Taken before the callbacks run, because one of them may reset the result and with it the
    // count.
    const int frames = total.count;
    // Copies: a callback may end the run (and so clear the callbacks) while it runs.
    if (m_SamplingCallBack) {
        const SamplingCallBack onSampling = m_SamplingCallBack;
        onSampling(frames);
    }
    // The flag is tested again because onSampling may have called SampleStop, which has already
    // delivered the result. With a limit of 1000 the 1000th Update stop passes; a limit of zero or
    // less passes on each one.
    if (!m_isRuning || frames < m_totalSampleFrames) return;
    m_sampleResult.sampleStopTime = std::chrono::system_clock::now();
    if (m_SampleEndCallBack) {
        const SampleEndCallBack onEnd = m_SampleEndCallBack;
        // The callback gets a reference to the live member, which Init wipes right afterwards, so
        // it must copy what it wants to keep.
        onEnd(m_sampleResult);
    }
    Init();
}

void OVScriptElapsedTimer::SampleStart(int totalFrames, SamplingCallBack onSampling, SampleEndCallBack onSampleEnd) {
    m_totalSampleFrames = totalFrames;
    m_SamplingCallBack = std::move(onSampling);
    m_SampleEndCallBack = std::move(onSampleEnd);
    Init();
    SetIsRuning(true);
    DebugConsole("ScriptElapsedTimer.SampleStart");
}

void OVScriptElapsedTimer::SampleStop() {
    SetIsRuning(false);
    // Both members are emptied before either callback is called, so a nested SampleStop finds
    // nothing left to report twice.
    const SamplingCallBack onSampling = std::exchange(m_SamplingCallBack, nullptr);
    const SampleEndCallBack onEnd = std::exchange(m_SampleEndCallBack, nullptr);
    if (onSampling) onSampling(m_sampleResult.Total(LuaElapsedSampleType::Update).count);
    m_sampleResult.sampleStopTime = std::chrono::system_clock::now();
    if (onEnd) onEnd(m_sampleResult);
    DebugConsole("ScriptElapsedTimer.SampleStop");
}

void OVScriptElapsedTimer::SetIsRuning(bool on) {
    m_isRuning = on;
    lua_State* L = OVLuaScripteManager::Instance().State();
    if (L == nullptr) return;
    const int top = lua_gettop(L);
    OVLuaGateway::Guard(
        [&] {
            if (!lua_checkstack(L, 3)) throw LuaScriptError("Lua stack overflow");
            lua_pushcfunction(L, &OVLuaGuard::Call<&SetRunningFlag>);
            OVLuaStack::PushBool(L, on);
            OVLuaGateway::Call(L, "OVElapsedSample.IsRuning", 1, 0);
        },
        "ScriptElapsedTimer.IsRuning");
    // Restores the stack height whether or not the call failed.
    lua_settop(L, top);
}

void OVScriptElapsedTimer::SetClockSource(ClockSource source) {
    s_Clock.store(source ? source : &SteadyNow, std::memory_order_relaxed);
}

void OVScriptElapsedTimer::ResetForTests() {
    m_isRuning = false;
    m_totalSampleFrames = DefaultTotalSampleFrames;
    m_SamplingCallBack = nullptr;
    m_SampleEndCallBack = nullptr;
    Init();
}
