#include "engine/assets/AudioClip.h"

#include <limits>

namespace engine {

int AudioClip::samples() const {
    // In double and checked before converting: a length or frequency from a file may be anything.
    const double n = static_cast<double>(length) * static_cast<double>(frequency);
    if (!(n > 0)) return 0;
    if (n >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    return static_cast<int>(n);
}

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
