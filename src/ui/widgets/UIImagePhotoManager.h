#pragma once
// The shared cache of photos shown by photo widgets: one decoded texture and one sprite per file
// and size limit, counted by the widgets holding it. The first request for a file creates its
// entry and decodes the file at once but answers none; the sprite is handed out from the next
// request on. Unreferenced entries stay CacheTime seconds of game time (a dialog that closes and
// opens again does not decode its pictures again); the purge pass, run by the asset manager every
// frame, looks at most once every CheckCD seconds.
//
// A photo larger than MaxPhotoDimension in either direction, or a file that does not decode, leaves
// its entry unloaded (it answers none until purged, then is tried again) and is logged once: not
// again while the file stays as it was (same size and modification time).

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/assets/Texture.h"

class UIImagePhotoManager {
public:
    static constexpr float CacheTime = 5.0f;
    static constexpr float CheckCD = 1.0f;
    static constexpr int MaxPhotoDimension = 8192;

    struct TextureRef {
        std::shared_ptr<engine::Texture> TextureRes;
        std::shared_ptr<engine::Sprite> SpriteRes;
        int Count = 0;
        float LastRefTime = 0;
        bool IsLoaded = false;
    };

    static UIImagePhotoManager& Instance();

    // The entry's key: the file, followed by "1" for the 1024 limit.
    static std::string Key(const std::string& file, bool maxSize1024);

    // The photo's sprite (one more holder), or null: while it is not loaded yet, and on the first
    // request, which loads it.
    std::shared_ptr<engine::Sprite> GetTexture(const std::string& file, bool maxSize1024);
    // One holder less (the entry stays until purged).
    void ReleaseTexture(const std::string& file, bool maxSize1024);
    // The purge pass.
    void Update();
    // Drops every unreferenced entry, whatever its age.
    void Release();

    const TextureRef* Find(const std::string& key) const;
    std::size_t EntryCount() const { return m_RefTextures.size(); }

private:
    UIImagePhotoManager() = default;
    void Load(const std::string& key, const std::string& file, bool maxSize1024);
    void Purge(bool anyAge, float now);

    float m_LastCheckTime = 0;
    std::vector<std::string> m_RemoveTexture;
    std::map<std::string, TextureRef> m_RefTextures;
    // Files that failed, with the size and time they had then.
    std::map<std::string, std::pair<std::uintmax_t, std::filesystem::file_time_type>> m_Failed;
};
