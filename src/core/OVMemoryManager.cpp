/*
 * Frees unused memory on request and reports how much memory recorded objects use. Clean-up
 * requests pass a minimum spacing since the last clean-up and then meet in Clean, which runs one
 * clean-up at a time, either at once or as a routine spread over two frames. Separately, AddObject
 * and RemoveObject keep a record per asset type, which GetRuntimeMemoryStatics walks to build its
 * text. A set of instance IDs keeps an object from being counted twice within one report.
 */
#include "core/OVMemoryManager.h"

#include "core/GameInterface.h"
#include "engine/core/Engine.h"
#include "engine/core/Profiler.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/text/Format.h"
#include "script/OVLuaScripteManager.h"

namespace {
constexpr double kBytesPerMiB = 1048576.0;
constexpr const char* kTerrainName = "terrain";
// The five columns after the total follow the index order of Sums::parts, 0 to 4; reordering one
// without the other would mislabel the sizes.
constexpr const char* kReportLine =
    "Total: {0:F}M  Mesh: {1:F}M  Texture: {2:F}M  Material: {3:F}M  Animation: {4:F}M  Audio: {5:F}M \n";
}  // namespace

OVMemoryManager& OVMemoryManager::Instance() {
    static OVMemoryManager s_instance;
    return s_instance;
}

// ---------------------------------------------------------------- clean-ups

float OVMemoryManager::Now() { return static_cast<float>(engine::Time::realtimeSinceStartup()); }

// The comparison is strict: with a spacing of 10 and the last clean-up at 100, a request at 110 is
// refused and one at 110.5 passes.
bool OVMemoryManager::Elapsed(float spacing) const { return Now() - m_LastCleanupTime > spacing; }

// Within the spacing the whole warning is dropped, so neither the observer nor the script handler
// hears of it. Otherwise both run before the clean-up, which lets memory the scripts let go of be
// collected in the same pass.
void OVMemoryManager::Warn(float spacing, const char* function) {
    if (!Elapsed(spacing)) return;
    // A failing script handler is reported to the caller, but memory is still cleaned: the
    // device asked for it, and the scripts' trouble must not keep the memory in use.
    try {
        if (m_ScriptObserver) m_ScriptObserver(function);
        OVLuaScripteManager::Instance().CallLuaFunction(std::string(function));
    } catch (...) {
        Clean();
        throw;
    }
    Clean();
}

void OVMemoryManager::OnLowMemory() { Warn(LowMemCD, "OVGameManager.OnLowMemory"); }
void OVMemoryManager::OnTrimMemory() { Warn(TrimMemCD, "OVGameManager.OnTrimMemory"); }

void OVMemoryManager::OnSceneLoaded() {
    if (Elapsed(LevelLoadedCD)) Clean();
}

void OVMemoryManager::Cleanup() {
    if (Elapsed(CleanupCD)) Clean();
}

// Also true when the flag is still down but the routine no longer runs, the same case in which
// Clean raises the flag again.
bool OVMemoryManager::CanCleanupMemory() const {
    return m_CanCleanupMemory || !engine::Engine::Instance().IsRoutineRunning(m_CleanupRoutine);
}

// Restarts the spacing without cleaning, which holds back later requests that are measured from
// this time.
void OVMemoryManager::ResetCleanTime() { m_LastCleanupTime = Now(); }

void OVMemoryManager::Clean() {
    // A routine stopped before its last step (its host went away) never reports back;
    // it must not block every later clean-up.
    if (!m_CanCleanupMemory && !engine::Engine::Instance().IsRoutineRunning(m_CleanupRoutine)) {
        m_CanCleanupMemory = true;
    }
    if (!m_CanCleanupMemory) return;
    m_CanCleanupMemory = false;
    // Stamped at the start and again in FinishCleanup, so requests are held back during the
    // clean-up and the spacing finally counts from its end.
    m_LastCleanupTime = Now();
    if (!m_bCleanAsync) {
        engine::GC::Collect();
        engine::Resources::UnloadUnusedAssets();
        FinishCleanup();
        return;
    }
    // The entry component hosts the client's routines; before it exists (or once it is
    // gone) the engine keeps the routine itself.
    if (GameInterface* host = GameInterface::Instance(); host != nullptr && host->IsAlive()) {
        // The handle is kept because it is the only way to tell a routine still at work from one
        // that was stopped before FinishCleanup.
        m_CleanupRoutine = host->StartCoroutine(CleanupRoutine());
    } else {
        m_CleanupRoutine = engine::Engine::Instance().StartRoutine(CleanupRoutine());
    }
}

// Collecting comes first so that assets held only by collected objects count as unused when the
// unload runs. The wait between them spreads the work over two frames.
engine::Routine OVMemoryManager::CleanupRoutine() {
    engine::GC::Collect();
    co_await engine::NextFrame{};
    engine::Resources::UnloadUnusedAssets();
    FinishCleanup();
}

void OVMemoryManager::FinishCleanup() {
    m_CanCleanupMemory = true;
    m_LastCleanupTime = Now();
}

// ---------------------------------------------------------------- object record

OVMemoryManager::TypeTable* OVMemoryManager::FindTable(std::int32_t assetType) {
    for (auto& [type, table] : m_Objects) {
        if (type == assetType) return &table;
    }
    return nullptr;
}

const OVMemoryManager::TypeTable* OVMemoryManager::FindTable(std::int32_t assetType) const {
    for (const auto& [type, table] : m_Objects) {
        if (type == assetType) return &table;
    }
    return nullptr;
}

// Records an object under its instance ID; adding it again under the same type replaces the
// earlier record and its mark. Null or dead objects are ignored.
void OVMemoryManager::AddObject(engine::Object* obj, std::int32_t assetType, bool bPrefab) {
    if (obj == nullptr || !obj->IsAlive()) return;
    TypeTable* table = FindTable(assetType);
    if (table == nullptr) {
        m_Objects.emplace_back(assetType, TypeTable{});
        table = &m_Objects.back().second;
    }
    (*table)[obj->GetInstanceID()] = Record{engine::Ref<engine::Object>(obj), bPrefab ? LoadedMark : InstanceMark};
}

void OVMemoryManager::RemoveObject(engine::Object* obj) {
    if (obj == nullptr) return;
    // The caller does not give the asset type, so the tables are tried in turn until one held the
    // ID.
    for (auto& entry : m_Objects) {
        if (entry.second.erase(obj->GetInstanceID()) > 0) return;
    }
}

// Answers 0 when the object is null, its type has no table or it was not recorded under that type.
std::int32_t OVMemoryManager::GetMark(const engine::Object* obj, std::int32_t assetType) const {
    if (obj == nullptr) return 0;
    const TypeTable* table = FindTable(assetType);
    if (table == nullptr) return 0;
    const auto it = table->find(obj->GetInstanceID());
    return it == table->end() ? 0 : it->second.mark;
}

void OVMemoryManager::AddPartProvider(PartProvider provider) {
    if (provider) m_PartProviders.push_back(std::move(provider));
}

// ---------------------------------------------------------------- memory report

bool OVMemoryManager::FirstTime(const engine::Object* obj) {
    // The insert both tests and marks: it succeeds only for an ID not yet seen in this report.
    return obj != nullptr && m_dicStaticsed.insert(obj->GetInstanceID()).second;
}

// An object reached twice is charged to the first asset type that reaches it, so the order of the
// types decides where shared objects appear.
void OVMemoryManager::Count(const engine::Object* obj, bool loadedMode, Sums& sums) {
    if (!FirstTime(obj)) return;
    sums.objects += engine::Profiler::GetRuntimeMemorySize(obj);
    if (const auto* go = dynamic_cast<const engine::GameObject*>(obj)) CountTree(*go, loadedMode, sums);
}

void OVMemoryManager::CountTree(const engine::GameObject& go, bool loadedMode, Sums& sums) {
    if (m_PartProviders.empty()) return;
    // Providers hand their pieces to this sink, which applies the same once-only rule as whole
    // objects: a mesh shared by two components adds its size once.
    const PartSink sink = [&](MemoryPart part, const engine::Object* piece) {
        if (!FirstTime(piece)) return;
        sums.parts[static_cast<int>(part)] += engine::Profiler::GetRuntimeMemorySize(piece);
    };
    for (const engine::Component* component : go.GetComponentsInChildren<engine::Component>(true)) {
        for (const PartProvider& provider : m_PartProviders) {
            engine::Engine::Guard("memory report part provider", component,
                                  [&] { provider(*component, loadedMode, sink); });
        }
    }
}

std::string OVMemoryManager::GetRuntimeMemoryStatics() {
    m_dicStaticsed.clear();
    std::string report;
    for (int type = 0; type < ReportedAssetTypes; ++type) {
        Sums sums;
        // The terrain is looked up by name and counted before the table of type 0. If it is
        // recorded there too, the second visit adds nothing.
        if (type == 0) {
            if (engine::GameObject* terrain = engine::GameObject::Find(kTerrainName)) Count(terrain, true, sums);
        }
        if (const TypeTable* table = FindTable(type)) {
            for (const auto& [id, record] : *table) {
                // A record whose object can no longer be reached is passed over, not removed.
                if (engine::Object* obj = record.obj.Get()) Count(obj, record.mark == LoadedMark, sums);
            }
        }
        std::int64_t partTotal = 0;
        for (std::int64_t part : sums.parts) partTotal += part;
        const auto mib = [](std::int64_t bytes) { return static_cast<double>(bytes) / kBytesPerMiB; };
        report += AssetNames[type];
        // The total also holds the objects' own sizes, which have no column, so it can exceed the
        // sum of the others: 1048576 bytes of objects and 2097152 of mesh give a total of 3 and a
        // mesh of 2.
        report += engine::Format(kReportLine, mib(partTotal + sums.objects), mib(sums.parts[0]), mib(sums.parts[1]),
                                 mib(sums.parts[2]), mib(sums.parts[3]), mib(sums.parts[4]));
    }
    // The IDs serve one report only; dropping them here frees the set until the next one.
    m_dicStaticsed.clear();
    return report;
}
