#include "engine/assets/AudioClip.h"

namespace engine {

std::shared_ptr<Asset> AudioClip::CloneAsset() const {
    auto copy = std::make_shared<AudioClip>(GetName());
    copy->length = length;
    copy->channels = channels;
    copy->frequency = frequency;
    copy->data = data;
    return copy;
}

std::int64_t AudioClip::PayloadSize() const {
    // Decoded 16-bit samples when no data is carried, else the data itself.
    if (!data.empty()) return static_cast<std::int64_t>(data.size());
    return static_cast<std::int64_t>(samples()) * channels * 2;
}

}  // namespace engine
