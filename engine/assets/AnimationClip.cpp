#include "engine/assets/AnimationClip.h"

namespace engine {

bool AnimationClip::ParseWrapMode(std::string_view text, WrapMode& out) {
    static constexpr std::pair<const char*, WrapMode> kModes[] = {{"Default", WrapMode::Default},
                                                                  {"Once", WrapMode::Once},
                                                                  {"Loop", WrapMode::Loop},
                                                                  {"PingPong", WrapMode::PingPong},
                                                                  {"ClampForever", WrapMode::ClampForever}};
    for (auto& [name, mode] : kModes)
        if (text == name) {
            out = mode;
            return true;
        }
    return false;
}

const char* AnimationClip::WrapModeName(WrapMode mode) {
    switch (mode) {
        case WrapMode::Once: return "Once";
        case WrapMode::Loop: return "Loop";
        case WrapMode::PingPong: return "PingPong";
        case WrapMode::ClampForever: return "ClampForever";
        default: return "Default";
    }
}

std::shared_ptr<Asset> AnimationClip::CloneAsset() const {
    auto copy = std::make_shared<AnimationClip>(GetName());
    copy->length = length;
    copy->frameRate = frameRate;
    copy->wrapMode = wrapMode;
    copy->legacy = legacy;
    copy->events = events;
    return copy;
}

std::int64_t AnimationClip::PayloadSize() const {
    // Curves are not carried; count the events and a sample per frame.
    return static_cast<std::int64_t>(events.size() * sizeof(AnimationEvent)) +
           static_cast<std::int64_t>(length * frameRate) * 16;
}

}  // namespace engine
