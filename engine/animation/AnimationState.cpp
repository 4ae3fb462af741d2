/*
 * Turns a state's running time, which may lie outside the clip, into a share of the clip's length
 * or a time within it.
 */
#include "engine/animation/AnimationState.h"

#include <algorithm>
#include <cmath>

namespace engine {

float AnimationState::normalizedTime() const {
    const float len = length();
    return len > 0 ? time / len : 0;
}

float AnimationState::WrappedTime(WrapMode mode) const {
    const float len = length();
    if (len <= 0) return 0;
    switch (mode) {
        case WrapMode::Loop: {
            float t = std::fmod(time, len);
            if (t < 0) t += len;
            return t;
        }
        case WrapMode::PingPong: {
            float t = std::fmod(time, 2 * len);
            if (t < 0) t += 2 * len;
            // With length 2, time 3 is reflected to 1 and time 5 wraps to 1.
            return t > len ? 2 * len - t : t;
        }
        default:
            return std::clamp(time, 0.0f, len);
    }
}

void AnimationState::SetNormalizedTime(float t) { time = t * length(); }

}  // namespace engine
