#include "ui/widgets/UIImagePhotoManager.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "resources/OVObjectNameManager.h"

UIImagePhotoManager& UIImagePhotoManager::Instance() {
    static UIImagePhotoManager s_instance;
    return s_instance;
}

void UIImagePhotoManager::AddPhoto(const std::string& file, engine::Object* sprite) {
    if (file.empty()) return;
    for (auto& p : m_Photos)
        if (p.file == file) {
            p.sprite = engine::Ref<engine::Object>(sprite);
            p.lastRefTime = engine::Time::time();
            return;
        }
    m_Photos.push_back({file, engine::Ref<engine::Object>(sprite), 0, engine::Time::time()});
}

void UIImagePhotoManager::Ref(const std::string& file) {
    for (auto& p : m_Photos)
        if (p.file == file) {
            ++p.refs;
            p.lastRefTime = engine::Time::time();
        }
}

void UIImagePhotoManager::Unref(const std::string& file) {
    for (auto& p : m_Photos)
        if (p.file == file && p.refs > 0) {
            --p.refs;
            p.lastRefTime = engine::Time::time();
        }
}

void UIImagePhotoManager::Update() {
    if (m_Photos.empty()) return;
    const float now = engine::Time::time();
    auto gone = std::stable_partition(m_Photos.begin(), m_Photos.end(), [now](const Photo& p) {
        return p.refs > 0 || now - p.lastRefTime <= ReleaseTime;
    });
    std::vector<Photo> release(std::make_move_iterator(gone), std::make_move_iterator(m_Photos.end()));
    m_Photos.erase(gone, m_Photos.end());
    for (auto& p : release)
        if (engine::Object* s = p.sprite.Get()) OVObjectNameManager::Destroy(s);
}
