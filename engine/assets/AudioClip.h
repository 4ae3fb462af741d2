#pragma once
// An audio clip: its length, channels and sample rate, and the encoded data when carried.

#include <cstdint>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class AudioClip final : public Asset {
public:
    explicit AudioClip(std::string name = {}) : Asset(std::move(name)) {}

    float length = 0;  // seconds
    int channels = 2;
    int frequency = 44100;
    std::vector<std::uint8_t> data;

    // length × frequency, 0 for a length that is not positive, at most the largest int.
    int samples() const;

protected:
    std::shared_ptr<Asset> CloneAsset() const override;
    std::int64_t PayloadSize() const override;
};

}  // namespace engine
