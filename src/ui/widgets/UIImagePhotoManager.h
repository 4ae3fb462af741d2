#pragma once
// Keeps the textures of photos shown by photo widgets and destroys those that nothing has
// referenced for more than ReleaseTime seconds of game time (their sprites through the
// object-name registry). The asset manager runs its release step every frame; the photo widgets
// that hand photos in arrive with the widget library.

#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {
class Object;
}

class UIImagePhotoManager {
public:
    static constexpr float ReleaseTime = 5.0f;

    static UIImagePhotoManager& Instance();

    // A photo's sprite (made from a local file), with the number of widgets showing it.
    void AddPhoto(const std::string& file, engine::Object* sprite);
    // Widgets taking and letting go of a photo.
    void Ref(const std::string& file);
    void Unref(const std::string& file);
    std::size_t PhotoCount() const { return m_Photos.size(); }

    // The release step: photos unreferenced for more than ReleaseTime go.
    void Update();

private:
    UIImagePhotoManager() = default;
    struct Photo {
        std::string file;
        engine::Ref<engine::Object> sprite;
        int refs = 0;
        float lastRefTime = 0;
    };
    std::vector<Photo> m_Photos;
};
