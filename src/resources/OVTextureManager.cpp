#include "resources/OVTextureManager.h"

#include <exception>

#include "core/GameInterface.h"
#include "core/OVLogManager.h"
#include "resources/OVAssetsRecord.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "resources/OVArchiveManager.h"
#include "resources/OVObjectNameManager.h"

OVTextureManager& OVTextureManager::Instance() {
    static OVTextureManager s_instance;
    return s_instance;
}

float OVTextureManager::Now() { return engine::Time::time(); }

bool OVTextureManager::LoadMapTexture() {
    m_mapTextures.clear();
    ParseMap(OVArchiveManager::LoadXMLString(OVArchiveManager::GetPath(MapTextureFile)));
    return true;
}

void OVTextureManager::ParseMap(std::string_view text) {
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
            OVLogManager::Instance().LogError("LoadMapTexture error line: " + std::string(line));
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
        m_mapTextures.insert_or_assign(std::string(line.substr(0, colon)), std::move(bundles));
    }
}

const std::vector<std::string>* OVTextureManager::GetMapped(const std::string& resName) const {
    auto it = m_mapTextures.find(resName);
    return it == m_mapTextures.end() ? nullptr : &it->second;
}

const OVTextureManager::OVTextureRef* OVTextureManager::GetRef(const std::string& name) const {
    auto it = m_RefTextures.find(name);
    return it == m_RefTextures.end() ? nullptr : &it->second;
}

void OVTextureManager::IncTextureRef(const std::string& resName) {
    if (resName.empty()) return;
    auto it = m_mapTextures.find(resName);
    if (it == m_mapTextures.end()) return;
    const std::vector<std::string> bundles = it->second;  // a load may read the map again
    for (const std::string& b : bundles) _LoadTexture(b);
}

void OVTextureManager::LoadTextureByRes(const std::string& resName) { IncTextureRef(resName); }

void OVTextureManager::RemoveTextureByRes(const std::string& resName) {
    if (resName.empty()) return;
    auto it = m_mapTextures.find(resName);
    if (it == m_mapTextures.end()) return;
    for (const std::string& b : it->second) _RemoveTexture(b);
}

void OVTextureManager::DecTextureRef(const engine::Object* obj) {
    const std::string name = OVObjectNameManager::GetName(obj);
    if (!name.empty()) RemoveTextureByRes(name);
}

bool OVTextureManager::IsTextureReady(const std::string& resName) {
    if (resName.empty()) return true;
    auto it = m_mapTextures.find(resName);
    if (it == m_mapTextures.end()) return true;
    bool ready = true;
    for (const std::string& b : it->second) ready = _IsTextureLoaded(b) && ready;  // every test refreshes
    return ready;
}

bool OVTextureManager::IsTextureLoadFailed(const std::string& resName) {
    if (resName.empty()) return false;
    auto it = m_mapTextures.find(resName);
    if (it == m_mapTextures.end()) return false;
    for (const std::string& b : it->second)
        if (_IsTextureLoadFailed(b)) return true;
    return false;
}

void OVTextureManager::_LoadTexture(const std::string& name) {
    if (name.empty()) return;
    auto it = m_RefTextures.find(name);
    if (it != m_RefTextures.end()) {
        ++it->second.Count;
        it->second.IsRealRefed = true;
        it->second.LastRefTime = Now();
        return;
    }
    OVTextureRef rec;
    rec.LastRefTime = Now();
    rec.LoadId = ++m_LoadCounter;
    m_RefTextures.emplace(name, rec);
    if (GameInterface* host = GameInterface::Instance())
        host->StartCoroutine(_LoadTextureAsync(name, rec.LoadId));
    else
        engine::Engine::Instance().StartRoutine(_LoadTextureAsync(name, rec.LoadId));
}

engine::Routine OVTextureManager::_LoadTextureAsync(std::string name, std::uint64_t loadId) {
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
    auto it = m_RefTextures.find(name);
    const bool mine = it != m_RefTextures.end() && it->second.LoadId == loadId;
    if (!bundle) {
        OVLogManager::Instance().LogError("_LoadTextureAsync Load File: {0}", path);
        if (mine) it->second.IsLoadFailed = true;
        co_return;
    }
    bundle->LoadAllAssets();
    if (!mine) {
        // Nobody waits for it any more: let it go rather than keep it loaded for good.
        bundle->Unload(true);
        co_return;
    }
    it->second.TextureRes = engine::Ref<engine::AssetBundle>(bundle);
    it->second.IsLoaded = true;
    it->second.IsLoadFailed = false;
}

void OVTextureManager::_RemoveTexture(const std::string& name) {
    auto it = m_RefTextures.find(name);
    if (it != m_RefTextures.end() && it->second.Count > 0) --it->second.Count;
}

bool OVTextureManager::_IsTextureLoaded(const std::string& name) {
    if (name.empty()) return true;
    auto it = m_RefTextures.find(name);
    if (it == m_RefTextures.end()) return false;
    it->second.LastRefTime = Now();
    return it->second.IsLoaded;
}

bool OVTextureManager::_IsTextureLoadFailed(const std::string& name) {
    if (name.empty()) return false;
    auto it = m_RefTextures.find(name);
    return it != m_RefTextures.end() && it->second.IsLoadFailed;
}

void OVTextureManager::Update() {
    const float now = Now();
    if (now - m_LastCheckTime < CheckCD || m_RefTextures.size() < static_cast<std::size_t>(CacheCount)) return;
    m_LastCheckTime = now;
    m_RemoveTexture.clear();
    for (auto& [name, rec] : m_RefTextures)
        if (rec.IsRealRefed && rec.Count == 0 && now - rec.LastRefTime > CacheTime) m_RemoveTexture.push_back(name);
    for (const std::string& name : m_RemoveTexture) {
        auto it = m_RefTextures.find(name);
        if (engine::AssetBundle* b = it->second.TextureRes.Get()) b->Unload(true);
        m_RefTextures.erase(it);
    }
    m_RemoveTexture.clear();
}

void OVTextureManager::Release() {
    m_RemoveTexture.clear();
    for (auto& [name, rec] : m_RefTextures)
        if (rec.Count == 0) m_RemoveTexture.push_back(name);
    for (const std::string& name : m_RemoveTexture) {
        auto it = m_RefTextures.find(name);
        if (engine::AssetBundle* b = it->second.TextureRes.Get()) b->Unload(true);
        m_RefTextures.erase(it);
    }
    m_RemoveTexture.clear();
}
