#pragma once
// A font: its family names, its default size and the font file's bytes when carried.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class Font final : public Asset {
public:
    explicit Font(std::string name = {}) : Asset(std::move(name)) {}

    std::vector<std::string> fontNames;
    int fontSize = 16;
    bool dynamic = true;
    std::vector<std::uint8_t> data;

protected:
    std::shared_ptr<Asset> CloneAsset() const override;
    std::int64_t PayloadSize() const override { return static_cast<std::int64_t>(data.size()); }
};

}  // namespace engine
