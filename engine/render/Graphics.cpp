/*
 * Copies pixels between render textures on the CPU and logs each call in a shared record, whether
 * or not pixels moved.
 */
#include "engine/render/Graphics.h"

namespace engine {

namespace {
constexpr std::size_t kKept = 32;
struct Record {
    std::int64_t count = 0;
    std::deque<BlitRecord> recent;
};
Record& State() {
    static Record s_record;
    return s_record;
}
}  // namespace

void Graphics::Blit(const std::shared_ptr<RenderTexture>& source, const std::shared_ptr<RenderTexture>& dest,
                    const std::shared_ptr<Material>& material) {
    if (source && dest && source != dest && !source->colorPixels().empty()) {
        const int sw = source->width(), sh = source->height();
        const int dw = dest->width(), dh = dest->height();
        // The scaling loop runs only when the direct copy reports failure.
        if (!dest->CopyPixelsFrom(*source) && dw > 0 && dh > 0) {
            dest->Fill(Color{0, 0, 0, 0});
            for (int y = 0; y < dh; ++y)
                for (int x = 0; x < dw; ++x) {
                    // Scaling 4 pixels to 8, x 5 reads 5 * 4 / 8 = 2. Rounding down keeps the
                    // index below the source width, and the 64-bit product cannot overflow.
                    const int sx = static_cast<int>(static_cast<std::int64_t>(x) * sw / dw);
                    const int sy = static_cast<int>(static_cast<std::int64_t>(y) * sh / dh);
                    dest->SetPixel(x, y, source->GetPixel(sx, sy));
                }
        }
    }
    Record& r = State();
    ++r.count;
    // The flags are stored because an expired weak pointer looks the same as one that was null.
    r.recent.push_back({source, dest, dest == nullptr, material, material != nullptr});
    if (r.recent.size() > kKept) r.recent.pop_front();
}

std::int64_t Graphics::blitCount() { return State().count; }
const std::deque<BlitRecord>& Graphics::recentBlits() { return State().recent; }
void Graphics::ClearBlits() { State() = Record{}; }

}  // namespace engine
