#pragma once
// Shows a photo file from local storage in the image of its object, through the shared photo
// cache. SetImageFile only records the file; the component's per-frame step waits until the file
// exists, asks the cache (whose first request loads) and shows the sprite once handed out.

#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class Image;
}

class UIImagePhoto : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIImagePhoto";
    enum class ImageStatus { Unload = 0, Loading = 1, Loaded = 2 };

    std::string ImageFile;
    bool MaxSize1024 = false;

    // Stops what is shown, then records the file. Always true (kept for the callers' checks).
    bool SetImageFile(const std::string& file);
    // Releases a shown photo (clearing the image's sprite) and forgets the file.
    void StopLoading();
    ImageStatus status() const { return m_imageStatus; }
    const std::string& file() const { return ImageFile; }

    void Start() override;
    void Update() override;
    void OnDestroy() override { StopLoading(); }

private:
    engine::Image* TheImage();
    engine::Ref<engine::Image> m_image;
    std::string m_MissingLogged;
    ImageStatus m_imageStatus = ImageStatus::Unload;
};
