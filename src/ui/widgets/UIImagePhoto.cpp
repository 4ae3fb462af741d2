/*
 * Shows a picture file by polling through three states. SetImageFile only records the path; Update
 * waits in Unload for the file to exist, asks the photo manager in Loading, and does nothing more
 * once Loaded.
 */
#include "ui/widgets/UIImagePhoto.h"

#include <filesystem>

#include "core/OVLogManager.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "ui/widgets/UIImagePhotoManager.h"

engine::Image* UIImagePhoto::TheImage() {
    if (!m_image.Get()) m_image = engine::Ref<engine::Image>(GetComponent<engine::Image>());
    return m_image.Get();
}

bool UIImagePhoto::SetImageFile(const std::string& file) {
    // Comes before the new path is stored, because the old texture is released under the old one.
    StopLoading();
    ImageFile = file;
    std::error_code ec;
    if (!file.empty() && !std::filesystem::is_regular_file(file, ec) && m_MissingLogged != file) {
        // Not an error: the picture may still be on its way (a download); shown once it is there.
        m_MissingLogged = file;
        OVLogManager::Instance().LogWarn("UIImagePhoto waits for \"{0}\", which is not there yet", file);
    }
    return true;
}

void UIImagePhoto::StopLoading() {
    if (m_imageStatus == ImageStatus::Loaded) {
        engine::Image* image = TheImage();
        if (image && image->sprite()) image->SetSprite(nullptr);
        // Released by the path and size flag set now, so MaxSize1024 has to keep its value while a
        // picture is shown.
        UIImagePhotoManager::Instance().ReleaseTexture(ImageFile, MaxSize1024);
    }
    ImageFile.clear();
    m_imageStatus = ImageStatus::Unload;
}

void UIImagePhoto::Start() { TheImage(); }

void UIImagePhoto::Update() {
    if (ImageFile.empty()) return;
    if (m_imageStatus == ImageStatus::Unload) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(ImageFile, ec)) return;
        m_imageStatus = ImageStatus::Loading;
    }
    if (m_imageStatus == ImageStatus::Loading) {
        std::shared_ptr<engine::Sprite> sprite = UIImagePhotoManager::Instance().GetTexture(ImageFile, MaxSize1024);
        // No sprite yet: the state stays Loading and the next frame asks again.
        if (!sprite) return;
        if (engine::Image* image = TheImage()) image->SetSprite(std::move(sprite));
        m_imageStatus = ImageStatus::Loaded;
    }
}
