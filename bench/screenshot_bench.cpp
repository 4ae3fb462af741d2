// Saving a screen-size capture (1920 x 1080, RGB): the screenshot widget's SaveToFile (the
// texture's rows flipped into PNG, written whole through a temporary file) against libpng
// writing the same pixels to a file directly. The printed ratio is ours over libpng's.

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/assets/Texture.h"
#include "engine/scene/GameObject.h"
#include "ui/widgets/UIScreenShot.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

std::shared_ptr<engine::Texture> s_Capture;
UIScreenShot* s_Shot = nullptr;
std::string s_Folder;

// A picture with smooth areas and edges, as a game screen has, rather than noise or one colour.
void MakeCapture() {
    s_Capture = std::make_shared<engine::Texture>("capture", kWidth, kHeight);
    s_Capture->format = "RGB24";
    s_Capture->pixels.resize(static_cast<std::size_t>(kWidth) * kHeight * 3);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = &s_Capture->pixels[(static_cast<std::size_t>(y) * kWidth + x) * 3];
            p[0] = static_cast<std::uint8_t>(x * 255 / kWidth);
            p[1] = static_cast<std::uint8_t>(((x / 64 + y / 64) % 2) ? 200 : 40);
            p[2] = static_cast<std::uint8_t>((x * y) >> 11);
        }
}

void Libpng(int n) {
    const std::string path = s_Folder + "/raw.png";
    for (int i = 0; i < n; ++i) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        image.format = PNG_FORMAT_RGB;
        image.width = kWidth;
        image.height = kHeight;
        if (!png_image_write_to_file(&image, path.c_str(), 0, s_Capture->pixels.data(), 0, nullptr)) std::abort();
    }
}

void Ours(int n) {
    const std::string path = s_Folder + "/ours.png";
    for (int i = 0; i < n; ++i)
        if (!s_Shot->SaveToFile(path)) std::abort();
}

}  // namespace

int main(int argc, char** argv) {
    char folder[] = "/tmp/ov_screenshot_benchXXXXXX";
    if (!mkdtemp(folder)) return 1;
    s_Folder = folder;
    MakeCapture();
    s_Shot = engine::GameObject::Create("shot")->AddComponent<UIScreenShot>();
    s_Shot->SetCapture(s_Capture);
    ovbench::Pairs() = {
        {"SaveToFile, 1920x1080 RGB:", "BM_Screenshot_Libpng", "BM_Screenshot_SaveToFile", Libpng, Ours, 1},
    };
    ovbench::RegisterPairs();
    const bool ran = ovbench::RunBenchmarks(argc, argv);
    if (ran)
        for (const ovbench::Pair& p : ovbench::Pairs())
            std::printf("%-36s %.2fx libpng writing the pixels directly (alternating batches)\n", p.what,
                        ovbench::PairedRatio(p, 10));
    std::error_code ec;
    std::filesystem::remove_all(s_Folder, ec);
    return ran ? 0 : 1;
}
