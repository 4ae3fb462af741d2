#include "ui/widgets/UIScreenShot.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "camera/OVCameraManager.h"
#include "core/OVLogManager.h"
#include "engine/assets/BundleReader.h"
#include "engine/assets/PngTexture.h"
#include "engine/scene/GameObject.h"
#include "engine/text/Format.h"
#include "engine/ui/RawImage.h"
#include "platform/PlatformHelper.h"
#include "resources/OVArchiveManager.h"

namespace {

// The camera rig's screenshot, unless a test puts a source of its own in its place.
std::shared_ptr<engine::Texture> CameraCapture(bool includeUI) { return OVCameraManager::Instance().ScreenShot(includeUI); }

UIScreenShot::CaptureSource& Source() {
    static UIScreenShot::CaptureSource source = CameraCapture;
    return source;
}

}  // namespace

void UIScreenShot::SetCaptureSource(CaptureSource source) {
    Source() = source ? std::move(source) : CaptureSource(CameraCapture);
}
bool UIScreenShot::HasCaptureSource() { return static_cast<bool>(Source()); }

void UIScreenShot::Start() {
    if (!rawimage.Get()) {
        rawimage = engine::Ref<engine::RawImage>(GetComponent<engine::RawImage>());
        if (engine::RawImage* raw = rawimage.Get()) raw->SetEnabled(false);
    }
}

void UIScreenShot::ScreenShot(bool includeUI) {
    std::shared_ptr<engine::Texture> capture;
    if (const CaptureSource& source = Source()) {
        // The preview must not be in the picture it is about to show.
        if (engine::RawImage* raw = rawimage.Get()) {
            raw->SetEnabled(false);
            raw->SetTexture(std::shared_ptr<engine::Texture>());
        }
        m_screenShot.reset();
        capture = source(includeUI);
    }
    SetCapture(std::move(capture));
}

void UIScreenShot::SetCapture(std::shared_ptr<engine::Texture> capture) {
    engine::RawImage* raw = rawimage.Get();
    if (raw) {
        raw->SetEnabled(false);
        raw->SetTexture(std::shared_ptr<engine::Texture>());
    }
    m_screenShot = std::move(capture);
    if (raw && m_screenShot) {
        raw->SetEnabled(true);
        raw->SetTexture(m_screenShot);
    }
}

bool UIScreenShot::WriteWhole(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    if (path.empty()) return false;
    std::error_code ec;
    const std::filesystem::path target(path);
    if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
    const std::filesystem::path temp = target.string() + ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::filesystem::remove(temp, ec);
            return false;
        }
    }
    std::filesystem::rename(temp, target, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return false;
    }
    return true;
}

bool UIScreenShot::SizeAllowed(int width, int height, const char* caller) {
    constexpr int maxSide = engine::BundleReader::MaxTextureSide;
    if (width >= 1 && height >= 1 && width <= maxSide && height <= maxSide) return true;
    OVLogManager::Instance().LogError("{0} refused a picture of {1} x {2}: each side must be 1 to {3}", caller, width,
                                      height, maxSide);
    return false;
}

bool UIScreenShot::Save(const engine::Texture& texture, const std::string& path) {
    if (!SizeAllowed(texture.width, texture.height, "UIScreenShot.Save")) return false;
    std::vector<std::uint8_t> png;
    std::string error;
    if (!engine::PngTexture::Encode(texture, png, error)) return false;
    return WriteWhole(path, png);
}

bool UIScreenShot::SaveToFile(const std::string& path) {
    if (!m_screenShot) return false;
    return Save(*m_screenShot, path);
}

std::shared_ptr<engine::Texture> UIScreenShot::Resample(const engine::Texture& capture, int width, int height) {
    if (!SizeAllowed(width, height, "UIScreenShot.Resample")) return nullptr;
    auto out = std::make_shared<engine::Texture>(capture.GetName(), width, height);
    out->format = capture.format == "RGBA32" ? "RGBA32" : "RGB24";
    const int bpp = out->BytesPerPixel();
    out->pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) *
                       static_cast<std::size_t>(bpp));
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            out->SetPixel(x, y, capture.GetPixelBilinear(static_cast<float>(x) / w, static_cast<float>(y) / h));
    return out;
}

bool UIScreenShot::CompressionAndSaveToFile(const std::string& path, int width, int height) {
    if (!m_screenShot || !SizeAllowed(width, height, "UIScreenShot.CompressionAndSaveToFile")) return false;
    // Only a request larger in both dimensions keeps the capture's own size: no enlargement.
    if (m_screenShot->width < width && m_screenShot->height < height) return Save(*m_screenShot, path);
    std::shared_ptr<engine::Texture> resized = Resample(*m_screenShot, width, height);
    return resized && Save(*resized, path);
}

std::string UIScreenShot::Stamp(const std::tm& t) {
    return engine::Format("{0:D4}{1:D2}{2:D2}_{3:D2}{4:D2}{5:D2}", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour,
                          t.tm_min, t.tm_sec);
}

bool UIScreenShot::SaveToAlbum(std::string& path) {
    path.clear();
    if (!m_screenShot) return false;
    PlatformHelper* platform = PlatformHelper::Instance();
    const auto kind = platform ? platform->GetRuntimePlatform() : PlatformHelper::RuntimePlatform::WindowsEditor;
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    const std::string stamp = Stamp(local);
    const std::string folder = platform ? platform->GetWritablePath("tempdata/screenshot")
                                        : OVArchiveManager::GetWritablePath("tempdata/screenshot");
    if (kind == PlatformHelper::RuntimePlatform::Android) {
        path = platform->GetAlbumPath() + "/" + stamp + ".png";
        OVLogManager::Instance().LogInfo("save to " + path);
        if (!SaveToFile(path)) return false;
        platform->SaveFileToAlbum(path);
        return true;
    }
    if (kind == PlatformHelper::RuntimePlatform::IPhonePlayer) {
        // One fixed file that every save overwrites: the album keeps its own copy.
        path = folder + "/tempscreenshot.png";
        if (!SaveToFile(path)) return false;
        platform->SaveFileToAlbum(path);
        return true;
    }
    path = folder + "/" + stamp + ".png";
    OVLogManager::Instance().LogInfo("save to " + path);
    return SaveToFile(path);
}

bool UIScreenShot::InsideWritableRoot(const std::string& path, const char* caller) {
    std::error_code ec;
    const std::string root = OVArchiveManager::GetWritablePath("");
    if (!root.empty() && !path.empty()) {
        const std::filesystem::path base = std::filesystem::weakly_canonical(root, ec);
        const std::filesystem::path target = std::filesystem::weakly_canonical(std::filesystem::absolute(path, ec), ec);
        if (!ec) {
            const std::string b = base.string();
            const std::string t = target.string();
            if (t.size() > b.size() && t.compare(0, b.size(), b) == 0 && (b.back() == '/' || t[b.size()] == '/'))
                return true;
        }
    }
    OVLogManager::Instance().LogError("{0} refused a path outside the writable folder: {1}", caller, path);
    return false;
}
