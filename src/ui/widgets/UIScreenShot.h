#pragma once
// Takes screenshots, shows the last one in a raw image and saves it as PNG: whole, resampled to
// a requested size (never enlarged), or into the player's photo album. The capture itself comes
// from the camera rig's screenshot (tests put another source in with SetCaptureSource); a
// capture can also be handed in with SetCapture. At most one capture is held.

#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "engine/assets/Texture.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class RawImage;
}

class UIScreenShot : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIScreenShot";
    // (include the UI) -> an RGB24 texture of the screen, or null.
    using CaptureSource = std::function<std::shared_ptr<engine::Texture>(bool includeUI)>;
    // Null puts the camera rig's screenshot back.
    static void SetCaptureSource(CaptureSource source);
    static bool HasCaptureSource();

    engine::Ref<engine::RawImage> rawimage;

    // Replaces the capture from the capture source and shows it in the preview.
    void ScreenShot(bool includeUI);
    // Replaces the capture with the given texture (the capture source's answer) and shows it.
    void SetCapture(std::shared_ptr<engine::Texture> capture);
    const std::shared_ptr<engine::Texture>& screenShot() const { return m_screenShot; }

    // Pictures resampled or saved are at most as wide and high as a bundle's texture may be
    // (engine::BundleReader::MaxTextureSide, 16384). A size beyond it, or below 1, is refused
    // with a logged error before any pixel is allocated, so a script asking for an absurd size
    // cannot take the process's memory.

    // The capture as PNG, written in one piece; false without a capture, for a capture of a
    // refused size or when writing fails.
    bool SaveToFile(const std::string& path);
    // The capture at width x height (kept at its own size when it is smaller in both dimensions),
    // as PNG; false without a capture, for a refused size or when writing fails.
    bool CompressionAndSaveToFile(const std::string& path, int width, int height);
    // Saves into the album by platform; path receives the file written.
    bool SaveToAlbum(std::string& path);

    // The capture resampled bilinearly to width x height; null for a refused size.
    static std::shared_ptr<engine::Texture> Resample(const engine::Texture& capture, int width, int height);
    // Whether width x height may be resampled or saved; a refusal is logged with the caller.
    static bool SizeAllowed(int width, int height, const char* caller);
    // "YYYYMMDD_hhmmss" of a local time.
    static std::string Stamp(const std::tm& local);
    // True when the path resolves inside the writable folder; otherwise logged with the caller.
    static bool InsideWritableRoot(const std::string& path, const char* caller);
    // Writes the bytes to path in one piece (a temporary file renamed over it), creating its folder.
    static bool WriteWhole(const std::string& path, const std::vector<std::uint8_t>& bytes);

    void Start() override;
    void OnDestroy() override { m_screenShot.reset(); }

private:
    bool Save(const engine::Texture& texture, const std::string& path);
    std::shared_ptr<engine::Texture> m_screenShot;
};
