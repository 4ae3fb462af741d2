/*
 * Keeps a byte vector as an asset, which can be read as text, cloned with its bytes and measured
 * by their count.
 */
#pragma once
// Raw bytes carried by a bundle (configuration, scripts, binary tables).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class TextAsset final : public Asset {
public:
    explicit TextAsset(std::string name = {}, std::vector<std::uint8_t> bytes = {})
        : Asset(std::move(name)), bytes(std::move(bytes)) {}

    std::vector<std::uint8_t> bytes;
    // Copies the bytes as they are on each call: nothing is decoded, and zero bytes stay in the
    // string.
    std::string text() const { return std::string(bytes.begin(), bytes.end()); }

protected:
    std::shared_ptr<Asset> CloneAsset() const override { return std::make_shared<TextAsset>(GetName(), bytes); }
    std::int64_t PayloadSize() const override { return static_cast<std::int64_t>(bytes.size()); }
};

}  // namespace engine
