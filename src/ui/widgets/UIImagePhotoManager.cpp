/*
 * Keeps decoded photos in a map by file and size limit and lends out their sprites by count.
 * GetTexture inserts an entry before Load runs, and Load fills it only when decoding, the size
 * check and the sprite all succeed; a later request then takes a reference. A sprite obtained is
 * given back by one ReleaseTexture with the same file and limit, because both calls build the key
 * from those two. Update and Release both end in Purge, which destroys the engine objects of
 * entries with a count of zero.
 */
#include "ui/widgets/UIImagePhotoManager.h"

#include <algorithm>
#include <filesystem>

#include "core/OVLogManager.h"
#include "engine/assets/JpegTexture.h"
#include "engine/core/Time.h"
#include "resources/OVArchiveManager.h"
#include "resources/OVObjectNameManager.h"

UIImagePhotoManager& UIImagePhotoManager::Instance() {
    static UIImagePhotoManager s_instance;
    return s_instance;
}

// "a.jpg" gives "a.jpg1" for the 1024 limit and "a.jpg" otherwise, so one file can have two
// entries with separate counts.
std::string UIImagePhotoManager::Key(const std::string& file, bool maxSize1024) {
    return maxSize1024 ? file + "1" : file;
}

const UIImagePhotoManager::TextureRef* UIImagePhotoManager::Find(const std::string& key) const {
    auto it = m_RefTextures.find(key);
    return it == m_RefTextures.end() ? nullptr : &it->second;
}

std::shared_ptr<engine::Sprite> UIImagePhotoManager::GetTexture(const std::string& file, bool maxSize1024) {
    if (file.empty()) return nullptr;
    const std::string key = Key(file, maxSize1024);
    const float now = engine::Time::time();
    if (auto it = m_RefTextures.find(key); it != m_RefTextures.end()) {
        TextureRef& entry = it->second;
        // Returns before LastRefTime is touched: a widget asking again each frame does not keep a
        // failed entry young, so it ages out and the next request loads anew.
        if (!entry.IsLoaded) return nullptr;
        ++entry.Count;
        entry.LastRefTime = now;
        return entry.SpriteRes;
    }
    // The new entry has a count of 0 and this request takes no reference, so the caller has
    // nothing to release after a null answer.
    TextureRef& entry = m_RefTextures[key];
    entry.LastRefTime = now;
    Load(key, file, maxSize1024);
    return nullptr;
}

void UIImagePhotoManager::Load(const std::string& key, const std::string& file, bool maxSize1024) {
    std::optional<OVArchiveManager::Bytes> bytes = OVArchiveManager::LoadFile(file);
    std::string error;
    std::shared_ptr<engine::Texture> texture;
    if (!bytes)
        error = "the file cannot be read";
    else
        texture = engine::DecodeImage(bytes->data(), bytes->size(), std::filesystem::path(file).stem().string(), error);
    // 8192 on a side still passes, 8193 does not.
    if (texture && (texture->width > MaxPhotoDimension || texture->height > MaxPhotoDimension)) {
        error = "the picture of " + std::to_string(texture->width) + " x " + std::to_string(texture->height) +
                " exceeds the limit of " + std::to_string(MaxPhotoDimension);
        texture.reset();
    }
    auto it = m_RefTextures.find(key);
    if (!texture) {
        // With an error code these calls do not throw. A missing file yields fixed error values,
        // so its stamp stays equal and it too is logged once.
        std::error_code ec;
        const auto stamp =
            std::make_pair(std::filesystem::file_size(file, ec), std::filesystem::last_write_time(file, ec));
        // try_emplace keeps an older stamp, which is then compared with the new one. The key is
        // the file alone, so failures under both limits share one log line.
        auto [failed, isNew] = m_Failed.try_emplace(file, stamp);
        if (isNew || failed->second != stamp) {
            failed->second = stamp;
            OVLogManager::Instance().LogError("UIImagePhotoManager cannot show \"{0}\": {1}", file, error);
        }
        return;
    }
    // After a success the next failure is logged again, even with the old stamp.
    m_Failed.erase(file);
    if (it == m_RefTextures.end()) return;
    TextureRef& entry = it->second;
    // A 2000 x 300 picture shows 512 x 300, or 1024 x 300 with the larger limit.
    const float limit = maxSize1024 ? 1024.0f : 512.0f;
    // A larger picture shows its lower-left part, unscaled.
    const engine::Sprite::Rect rect{0, 0, std::min(limit, static_cast<float>(texture->width)),
                                    std::min(limit, static_cast<float>(texture->height))};
    entry.TextureRes = texture;
    entry.SpriteRes = engine::Sprite::Create(texture, rect, 0.5f, 0.5f);
    entry.LastRefTime = engine::Time::time();
    entry.IsLoaded = entry.SpriteRes != nullptr;
}

// Surplus releases stop at zero. The age still counts from the last GetTexture that handed out the
// sprite.
void UIImagePhotoManager::ReleaseTexture(const std::string& file, bool maxSize1024) {
    auto it = m_RefTextures.find(Key(file, maxSize1024));
    if (it != m_RefTextures.end() && it->second.Count > 0) --it->second.Count;
}

void UIImagePhotoManager::Update() {
    const float now = engine::Time::time();
    if (now - m_LastCheckTime < CheckCD) return;
    m_LastCheckTime = now;
    Purge(false, now);
}

void UIImagePhotoManager::Release() { Purge(true, engine::Time::time()); }

// Keys are collected first because erasing inside the range loop would invalidate its iterator.
void UIImagePhotoManager::Purge(bool anyAge, float now) {
    m_RemoveTexture.clear();
    for (const auto& [key, entry] : m_RefTextures)
        if (entry.Count == 0 && (anyAge || now - entry.LastRefTime > CacheTime)) m_RemoveTexture.push_back(key);
    for (const std::string& key : m_RemoveTexture) {
        auto it = m_RefTextures.find(key);
        if (it == m_RefTextures.end()) continue;
        if (it->second.TextureRes) {
            // The sprite goes before the texture it was cut from.
            OVObjectNameManager::Destroy(it->second.SpriteRes.get());
            OVObjectNameManager::Destroy(it->second.TextureRes.get());
        }
        m_RefTextures.erase(it);
    }
    m_RemoveTexture.clear();
}
