/*
 * Renders a camera off screen and saves the picture as a PNG. Update decides when a shot is due,
 * from a flag, a countdown or a held key in the editor, and Shot carries it out: render, read
 * back, encode, write. Start has to run first, because it fills the camera reference and the size
 * that Shot checks before it allocates. Shot reports failure through its result, which Update does
 * not look at, so a failed shot in a timed series still counts.
 */
#include "arttools/ScreenShotCamera.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/assets/PngTexture.h"
#include "engine/assets/Texture.h"
#include "engine/core/Application.h"
#include "engine/core/Console.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/FieldJson.h"

namespace fs = std::filesystem;

namespace {

// Seconds from 0001-01-01 to 1970-01-01.
constexpr std::int64_t kEpochSeconds = 62135596800LL;

}  // namespace

std::int64_t ScreenShotCamera::LocalTicksNow() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::nanoseconds>(now.time_since_epoch()).count();
    // One second is 10,000,000 ticks of 100 ns. 1.5 s after the epoch in a zone one hour ahead
    // gives 15,000,000 + (62135596800 + 3600) × 10,000,000 = 621356004015000000.
    return (sinceEpoch / 100) + (kEpochSeconds + static_cast<std::int64_t>(local.tm_gmtoff)) * 10000000LL;
}

// The size is read once, so shots keep it when the screen is resized later.
void ScreenShotCamera::Start() {
    screenshotCamera = engine::Ref<engine::Camera>(GetGameObject()->GetComponent<engine::Camera>());
    Width = engine::Screen::width();
    Height = engine::Screen::height();
}

void ScreenShotCamera::Update() {
    if (oneshot) {
        // Cleared before the shot, so one request gives one attempt even if it fails.
        oneshot = false;
        Shot();
    }
    if (shotStart) {
        shotTime -= engine::Time::deltaTime();
        if (shotTime < 0) {
            // Adding the interval instead of resetting keeps the remainder: 0.01 left and a 0.03 s
            // frame give -0.02, then 0.02 with an interval of 0.04. There is at most one timed
            // shot a frame; after a long frame the value stays negative and the next frame shoots
            // again.
            shotTime += shotInterval;
            Shot();
            --shotCount;
            if (shotCount <= 0) {
                shotStart = false;
                engine::Console::Log("ShotScreen Finish");
            }
        }
    }
    if (engine::Application::isEditor() && engine::Input::GetKey(engine::KeyCode::Insert)) Shot();
}

bool ScreenShotCamera::Shot() {
    engine::Camera* camera = screenshotCamera.Get();
    if (!camera) {
        engine::Console::LogError("ScreenShotCamera: no camera to take a shot with");
        return false;
    }
    if (Width <= 0 || Height <= 0) {
        engine::Console::LogError("ScreenShotCamera: cannot take a shot of " + std::to_string(Width) + " x " +
                                  std::to_string(Height) + " pixels");
        return false;
    }
    auto target = std::make_shared<engine::RenderTexture>(Width, Height, 24);
    const std::shared_ptr<engine::RenderTexture> own = camera->targetTexture;
    camera->targetTexture = target;
    camera->Render();
    // Restored before any of the later error returns, so a failed shot does not leave the camera
    // drawing into the texture.
    camera->targetTexture = own;
    // The picture read back as 8-bit RGBA: the PNG is the same as from ARGB, which the encoder
    // does not take.
    engine::Texture picture("screenshot", Width, Height);
    picture.format = "RGBA32";
    // Four bytes a pixel, 8,294,400 for 1920 × 1080; the casts make the product in size_t, where
    // int could overflow.
    picture.pixels.assign(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) * 4, 0);
    const std::shared_ptr<engine::RenderTexture> active = engine::RenderTexture::active();
    // ReadPixels is given no source, so the target is made the active one for the call and the
    // former one is put back.
    engine::RenderTexture::SetActive(target);
    picture.ReadPixels(0, 0, static_cast<float>(Width), static_cast<float>(Height), 0, 0);
    engine::RenderTexture::SetActive(active);
    std::vector<std::uint8_t> png;
    std::string error;
    if (!engine::PngTexture::Encode(picture, png, error)) {
        engine::Console::LogError("ScreenShotCamera: cannot encode the shot: " + error);
        return false;
    }
    const fs::path folder = fs::path(engine::Application::dataPath() + "/screenshot");
    const std::string file = folder.string() + "/" + std::to_string(LocalTicksNow()) + ".png";
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) fs::create_directories(folder, ec);
    if (ec) {
        engine::Console::LogError("ScreenShotCamera: cannot make " + folder.string() + ": " + ec.message());
        return false;
    }
    // Cleared so that an old error is not reported as the cause of this one.
    errno = 0;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    bool written = out && std::fwrite(png.data(), 1, png.size(), out) == png.size();
    const int fault = errno;
    // Buffered bytes may reach the disk only on closing, so a failing fclose counts as a failed
    // write. The earlier errno was saved above because fclose can change it.
    if (out && std::fclose(out) != 0) written = false;
    if (!written) {
        engine::Console::LogError("ScreenShotCamera: cannot write " + file + ": " + std::strerror(fault ? fault : errno));
        return false;
    }
    return true;
}

void ScreenShotCamera::RegisterComponentType() {
    // The camera and the size are left out of the table, since Start fills them.
    engine::fieldjson::FieldTable<ScreenShotCamera>()
        .Enabled()
        .Member("oneshot", &ScreenShotCamera::oneshot)
        .Member("shotStart", &ScreenShotCamera::shotStart)
        .Member("shotCount", &ScreenShotCamera::shotCount)
        .Member("shotInterval", &ScreenShotCamera::shotInterval)
        .Member("shotTime", &ScreenShotCamera::shotTime)
        .Register("ScreenShotCamera");
}
