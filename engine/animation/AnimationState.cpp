#include "engine/animation/AnimationState.h"

namespace engine {

float AnimationState::normalizedTime() const {
    const float len = length();
    return len > 0 ? time / len : 0;
}

void AnimationState::SetNormalizedTime(float t) { time = t * length(); }

}  // namespace engine
