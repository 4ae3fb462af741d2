#include "resources/OVShaderManager.h"

#include <exception>

#include "core/GameInterface.h"
#include "core/OVLogManager.h"
#include "resources/OVAssetsRecord.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "resources/OVArchiveManager.h"
#include "resources/OVObjectNameManager.h"

OVShaderManager& OVShaderManager::Instance() {
    static OVShaderManager s_instance;
    return s_instance;
}

float OVShaderManager::Now() { return engine::Time::time(); }

bool OVShaderManager::LoadMapShader() {
    m_mapShaders.clear();
    ParseMap(OVArchiveManager::LoadXMLString(OVArchiveManager::GetPath(MapShaderFile)));
    return true;
}

void OVShaderManager::ParseMap(std::string_view text) {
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
            OVLogManager::Instance().LogError("LoadMapShader error line: " + std::string(line));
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
        m_mapShaders.insert_or_assign(std::string(line.substr(0, colon)), std::move(bundles));
    }
}

const std::vector<std::string>* OVShaderManager::GetMapped(const std::string& resName) const {
    auto it = m_mapShaders.find(resName);
    return it == m_mapShaders.end() ? nullptr : &it->second;
}

const OVShaderManager::OVShaderRef* OVShaderManager::GetRef(const std::string& name) const {
    auto it = m_RefShaders.find(name);
    return it == m_RefShaders.end() ? nullptr : &it->second;
}

void OVShaderManager::IncShaderRef(const std::string& resName) {
    if (resName.empty()) return;
    auto it = m_mapShaders.find(resName);
    if (it == m_mapShaders.end()) return;
    const std::vector<std::string> bundles = it->second;  // a load may read the map again
    for (const std::string& b : bundles) _LoadShader(b);
}

void OVShaderManager::LoadShaderByRes(const std::string& resName) { IncShaderRef(resName); }

void OVShaderManager::RemoveShaderByRes(const std::string& resName) {
    if (resName.empty()) return;
    auto it = m_mapShaders.find(resName);
    if (it == m_mapShaders.end()) return;
    for (const std::string& b : it->second) _RemoveShader(b);
}

void OVShaderManager::DecShaderRef(const engine::Object* obj) {
    const std::string name = OVObjectNameManager::GetName(obj);
    if (!name.empty()) RemoveShaderByRes(name);
}

bool OVShaderManager::IsShaderReady(const std::string& resName) {
    if (resName.empty()) return true;
    auto it = m_mapShaders.find(resName);
    if (it == m_mapShaders.end()) return true;
    bool ready = true;
    for (const std::string& b : it->second) ready = _IsShaderLoaded(b) && ready;  // every test refreshes
    return ready;
}

bool OVShaderManager::IsShaderLoadFailed(const std::string& resName) {
    if (resName.empty()) return false;
    auto it = m_mapShaders.find(resName);
    if (it == m_mapShaders.end()) return false;
    for (const std::string& b : it->second)
        if (_IsShaderLoadFailed(b)) return true;
    return false;
}

void OVShaderManager::_LoadShader(const std::string& name) {
    if (name.empty()) return;
    auto it = m_RefShaders.find(name);
    if (it != m_RefShaders.end()) {
        ++it->second.Count;
        it->second.IsRealRefed = true;
        it->second.LastRefTime = Now();
        return;
    }
    OVShaderRef rec;
    rec.LastRefTime = Now();
    rec.LoadId = ++m_LoadCounter;
    m_RefShaders.emplace(name, rec);
    if (GameInterface* host = GameInterface::Instance())
        host->StartCoroutine(_LoadShaderAsync(name, rec.LoadId));
    else
        engine::Engine::Instance().StartRoutine(_LoadShaderAsync(name, rec.LoadId));
}

engine::Routine OVShaderManager::_LoadShaderAsync(std::string name, std::uint64_t loadId) {
    OVAssetsRecord::Instance().Log(name);
    const std::string path = OVArchiveManager::GetBundlePath(name);
    std::shared_ptr<engine::AssetBundleCreateRequest> op;
    try {
        op = engine::AssetBundle::LoadFromFileAsync(path);
    } catch (const std::exception&) {
        op.reset();  // counts as a load that gave no bundle
    }
    if (op) co_await op;
    engine::AssetBundle* bundle = op ? op->assetBundle() : nullptr;
    auto it = m_RefShaders.find(name);
    const bool mine = it != m_RefShaders.end() && it->second.LoadId == loadId;
    if (!bundle) {
        OVLogManager::Instance().LogError("_LoadShaderAsync Load File: {0}", path);
        if (mine) it->second.IsLoadFailed = true;
        co_return;
    }
    bundle->LoadAllAssets();
    if (!mine) {
        // Nobody waits for it any more: let it go rather than keep it loaded for good.
        bundle->Unload(true);
        co_return;
    }
    it->second.ShaderRes = engine::Ref<engine::AssetBundle>(bundle);
    it->second.IsLoaded = true;
    it->second.IsLoadFailed = false;
}

void OVShaderManager::_RemoveShader(const std::string& name) {
    auto it = m_RefShaders.find(name);
    if (it != m_RefShaders.end() && it->second.Count > 0) --it->second.Count;
}

bool OVShaderManager::_IsShaderLoaded(const std::string& name) {
    if (name.empty()) return true;
    auto it = m_RefShaders.find(name);
    if (it == m_RefShaders.end()) return false;
    it->second.LastRefTime = Now();
    return it->second.IsLoaded;
}

bool OVShaderManager::_IsShaderLoadFailed(const std::string& name) {
    if (name.empty()) return false;
    auto it = m_RefShaders.find(name);
    return it != m_RefShaders.end() && it->second.IsLoadFailed;
}

void OVShaderManager::Update() {
    const float now = Now();
    if (now - m_LastCheckTime < CheckCD || m_RefShaders.size() < static_cast<std::size_t>(CacheCount)) return;
    m_LastCheckTime = now;
    m_RemoveShader.clear();
    for (auto& [name, rec] : m_RefShaders)
        if (rec.IsRealRefed && rec.Count == 0 && now - rec.LastRefTime > CacheTime) m_RemoveShader.push_back(name);
    for (const std::string& name : m_RemoveShader) {
        auto it = m_RefShaders.find(name);
        if (engine::AssetBundle* b = it->second.ShaderRes.Get()) b->Unload(true);
        m_RefShaders.erase(it);
    }
    m_RemoveShader.clear();
}

void OVShaderManager::Release() {
    m_RemoveShader.clear();
    for (auto& [name, rec] : m_RefShaders)
        if (rec.Count == 0) m_RemoveShader.push_back(name);
    for (const std::string& name : m_RemoveShader) {
        auto it = m_RefShaders.find(name);
        if (engine::AssetBundle* b = it->second.ShaderRes.Get()) b->Unload(true);
        m_RefShaders.erase(it);
    }
    m_RemoveShader.clear();
}

void OVShaderManager::DumpRefShaders() {
    OVLogManager& log = OVLogManager::Instance();
    log.LogInfo("Dump current reference shaders !");
    for (auto& [name, rec] : m_RefShaders) {
        const std::string bundle = rec.ShaderRes ? rec.ShaderRes->GetName() : std::string("null");
        log.LogInfo("Shader: {0}, Bundle: {1}, Count: {2}, LastRefTime: {3}, IsLoaded: {4}, IsRealRefed: {5}, IsLoadFailed: {6}",
                    name, bundle, rec.Count, rec.LastRefTime, rec.IsLoaded, rec.IsRealRefed, rec.IsLoadFailed);
    }
}
