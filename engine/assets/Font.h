#pragma once
// A font: its family names, its default size, the font file's bytes when carried, and the
// material its glyphs are drawn with.
//
// A dynamic font's glyph atlas grows as texts ask for characters; when it is rebuilt every text
// of the font must lay itself out again. textureRebuilt is that notice, raised with the font
// through NotifyTextureRebuilt (the atlas itself is not kept here, so the notice comes only from
// callers that stand in for it, tests among them); Text::RebuildForFont is the call that
// rebuilds every text of one font.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Delegate.h"

namespace engine {

class Material;

class Font final : public Asset {
public:
    explicit Font(std::string name = {}) : Asset(std::move(name)) {}

    std::vector<std::string> fontNames;
    int fontSize = 16;
    bool dynamic = true;
    std::vector<std::uint8_t> data;
    // The glyphs' material (its main texture is the atlas); made on first use.
    std::shared_ptr<Material> material() const;
    void SetMaterial(std::shared_ptr<Material> material) { m_Material = std::move(material); }

    static MulticastDelegate<Font*>& textureRebuilt();
    static void NotifyTextureRebuilt(Font* font);

protected:
    std::shared_ptr<Asset> CloneAsset() const override;
    std::int64_t PayloadSize() const override { return static_cast<std::int64_t>(data.size()); }

private:
    mutable std::shared_ptr<Material> m_Material;
};

}  // namespace engine
