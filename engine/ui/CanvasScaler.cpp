/*
 * Turns a screen size and the scaler's public fields into a scale factor. ComputeScaleFactor packs
 * what Compute reads into an Inputs record and recomputes only when its bytes differ from the last
 * one.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

float CanvasScaler::ComputeScaleFactor(const Vector2& screen) const {
    // memcmp would also compare padding bytes, so the eight four-byte values must fill the struct
    // exactly.
    static_assert(sizeof(Inputs) == 8 * 4, "the inputs compare as bytes");
    Inputs in;
    std::memset(&in, 0, sizeof in);
    in.mode = uiScaleMode;
    in.factor = scaleFactor;
    in.reference = referenceResolution;
    in.match = screenMatchMode;
    in.matchWidthOrHeight = matchWidthOrHeight;
    in.screen = screen;
    if (m_HasLast && std::memcmp(&in, &m_LastInputs, sizeof in) == 0) return m_LastFactor;
    m_LastFactor = Compute(screen);
    m_LastInputs = in;
    m_HasLast = true;
    return m_LastFactor;
}

// A further field read here must also go into Inputs, or changing it would still return the cached
// factor.
float CanvasScaler::Compute(const Vector2& screen) const {
    if (uiScaleMode != ScaleMode::ScaleWithScreenSize) return scaleFactor > 0 ? scaleFactor : 1.0f;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
    const float sx = screen.x / referenceResolution.x, sy = screen.y / referenceResolution.y;
    switch (screenMatchMode) {
        case ScreenMatchMode::Expand:
            return std::min(sx, sy);
        case ScreenMatchMode::Shrink:
            return std::max(sx, sy);
        case ScreenMatchMode::MatchWidthOrHeight:
        default: {
            const float m = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
            const float logW = std::log2(sx), logH = std::log2(sy);
            // Blends exponents, not factors: sx 2 and sy 0.5 at match 0.5 give 2^(1 + (-1 - 1) *
            // 0.5) = 1, where a plain average would give 1.25.
            return std::pow(2.0f, logW + (logH - logW) * m);
        }
    }
}

}  // namespace engine
