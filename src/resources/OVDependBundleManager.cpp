/*
 * Loads the bundles a resource depends on and unloads them once they are unreferenced. The map
 * turns a resource name into bundle names; the per-resource calls walk that list and apply the
 * per-bundle call to its entries, whose state lives in m_Refs. IncRef has to come before IsReady
 * can turn true for a mapped resource, because IsReady starts no load. Update and Release choose
 * names by count and leave the unloading to UnloadListed.
 */
#include "resources/OVDependBundleManager.h"

#include "core/GameInterface.h"
#include "core/OVLogManager.h"
#include "engine/core/Time.h"
#include "resources/OVArchiveManager.h"
#include "resources/OVAssetsRecord.h"
#include "resources/OVBundleFileLoad.h"
#include "resources/OVObjectNameManager.h"

float OVDependBundleManager::Now() { return engine::Time::time(); }

bool OVDependBundleManager::LoadMap() {
    m_Map.clear();
    ParseMap(OVArchiveManager::LoadXMLString(OVArchiveManager::GetPath(m_Settings.mapFile)));
    return true;
}

// The first colon ends the resource name and empty bundle names are dropped: "a:x;;y" maps a to x
// and y. "a:" maps a to an empty list, which counts as ready at once. When a resource appears on
// two lines, the later list replaces the earlier one.
void OVDependBundleManager::ParseMap(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty()) continue;  // a blank line (the file's last newline) names nothing
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            OVLogManager::Instance().LogError(m_Settings.mapErrorLine + std::string(line));
            continue;
        }
        std::vector<std::string> bundles;
        std::string_view rest = line.substr(colon + 1);
        std::size_t pos = 0;
        while (pos <= rest.size()) {
            std::size_t semi = rest.find(';', pos);
            if (semi == std::string_view::npos) semi = rest.size();
            if (semi > pos) bundles.emplace_back(rest.substr(pos, semi - pos));
            pos = semi + 1;
        }
        m_Map.insert_or_assign(std::string(line.substr(0, colon)), std::move(bundles));
    }
}

const std::vector<std::string>* OVDependBundleManager::GetMapped(const std::string& resName) const {
    auto it = m_Map.find(resName);
    return it == m_Map.end() ? nullptr : &it->second;
}

const OVDependBundleManager::OVDependRef* OVDependBundleManager::GetRef(const std::string& name) const {
    auto it = m_Refs.find(name);
    return it == m_Refs.end() ? nullptr : &it->second;
}

void OVDependBundleManager::IncRef(const std::string& resName) {
    if (resName.empty()) return;
    auto it = m_Map.find(resName);
    if (it == m_Map.end()) return;
    const std::vector<std::string> bundles = it->second;  // a load may read the map again
    for (const std::string& b : bundles) LoadBundle(b);
}

void OVDependBundleManager::RemoveByRes(const std::string& resName) {
    if (resName.empty()) return;
    auto it = m_Map.find(resName);
    if (it == m_Map.end()) return;
    for (const std::string& b : it->second) RemoveBundle(b);
}

void OVDependBundleManager::DecRef(const engine::Object* obj) {
    const std::string name = OVObjectNameManager::GetName(obj);
    if (!name.empty()) RemoveByRes(name);
}

// Unmapped resources are ready, while a bundle that was never requested or has failed is not. A
// caller that waits on this must also ask IsLoadFailed, or it would wait on a failed bundle
// without end.
bool OVDependBundleManager::IsReady(const std::string& resName) {
    if (resName.empty()) return true;
    auto it = m_Map.find(resName);
    if (it == m_Map.end()) return true;
    bool ready = true;
    for (const std::string& b : it->second) ready = IsBundleLoaded(b) && ready;  // every test refreshes
    return ready;
}

bool OVDependBundleManager::IsLoadFailed(const std::string& resName) {
    if (resName.empty()) return false;
    auto it = m_Map.find(resName);
    if (it == m_Map.end()) return false;
    for (const std::string& b : it->second)
        if (IsBundleLoadFailed(b)) return true;
    return false;
}

// The request that creates the record leaves Count at 0 and IsRealRefed false; a second one makes
// them 1 and true. Three requests therefore give a count of 2. A failed bundle is not loaded again
// here while its record exists; the request just counts.
void OVDependBundleManager::LoadBundle(const std::string& name) {
    if (name.empty()) return;
    auto it = m_Refs.find(name);
    if (it != m_Refs.end()) {
        ++it->second.Count;
        it->second.IsRealRefed = true;
        it->second.LastRefTime = Now();
        return;
    }
    OVDependRef rec;
    rec.LastRefTime = Now();
    rec.LoadId = ++m_LoadCounter;
    // The record is stored before the routine starts, because the routine looks it up by name and
    // treats a missing record as a load nobody wants.
    m_Refs.emplace(name, rec);
    GameInterface::StartRoutine(LoadBundleAsync(name, rec.LoadId));
}

// The name is taken by value so that the routine keeps its own copy across the await, whatever
// happens to the caller's string.
engine::Routine OVDependBundleManager::LoadBundleAsync(std::string name, std::uint64_t loadId) {
    OVAssetsRecord::Instance().Log(name);
    const std::string path = OVArchiveManager::GetBundlePath(name);
    OVBundleFileLoad load;  // a load that cannot start counts as one that gave no bundle
    co_await load.Run(path);
    engine::AssetBundle* bundle = load.GetBundle();
    // Looked up after the await, since the record may have been erased or replaced meanwhile. If
    // load 5 is released and the name requested again as load 6, load 5 finds a record with id 6
    // and must not fill it.
    auto it = m_Refs.find(name);
    const bool mine = it != m_Refs.end() && it->second.LoadId == loadId;
    if (!bundle) {
        OVLogManager::Instance().LogError(m_Settings.loadErrorLine, path);
        if (mine) it->second.IsLoadFailed = true;
        co_return;
    }
    bundle->LoadAllAssets();
    if (!mine) {
        // Nobody waits for it any more: let it go rather than keep it loaded for good.
        bundle->Unload(true);
        co_return;
    }
    it->second.Res = engine::Ref<engine::AssetBundle>(bundle);
    it->second.IsLoaded = true;
    it->second.IsLoadFailed = false;
}

// The count stops at 0, so surplus removals are harmless to it. LastRefTime stays as it was: idle
// time runs from the last request or readiness test.
void OVDependBundleManager::RemoveBundle(const std::string& name) {
    auto it = m_Refs.find(name);
    if (it != m_Refs.end() && it->second.Count > 0) --it->second.Count;
}

bool OVDependBundleManager::IsBundleLoaded(const std::string& name) {
    if (name.empty()) return true;
    auto it = m_Refs.find(name);
    if (it == m_Refs.end()) return false;
    it->second.LastRefTime = Now();
    return it->second.IsLoaded;
}

bool OVDependBundleManager::IsBundleLoadFailed(const std::string& name) {
    if (name.empty()) return false;
    auto it = m_Refs.find(name);
    return it != m_Refs.end() && it->second.IsLoadFailed;
}

void OVDependBundleManager::Update() {
    const float now = Now();
    // A check skipped for too few bundles does not move m_LastCheckTime, so the next one can run
    // as soon as cacheCount is reached.
    if (now - m_LastCheckTime < CheckCD || m_Refs.size() < static_cast<std::size_t>(m_Settings.cacheCount)) return;
    m_LastCheckTime = now;
    m_Remove.clear();
    for (auto& [name, rec] : m_Refs)
        if (rec.IsRealRefed && rec.Count == 0 && now - rec.LastRefTime > m_Settings.cacheTime) m_Remove.push_back(name);
    UnloadListed();
}

void OVDependBundleManager::Release() {
    m_Remove.clear();
    for (auto& [name, rec] : m_Refs)
        if (rec.Count == 0) m_Remove.push_back(name);
    UnloadListed();
}

// Names are collected first because erasing from m_Refs inside the callers' loops would invalidate
// their iterators. The names must come straight from m_Refs, as the lookup is not tested. Res is
// empty for a bundle still loading or failed; then just the record goes.
void OVDependBundleManager::UnloadListed() {
    for (const std::string& name : m_Remove) {
        auto it = m_Refs.find(name);
        if (engine::AssetBundle* b = it->second.Res.Get()) b->Unload(true);
        m_Refs.erase(it);
    }
    m_Remove.clear();
}
