/*
 * Makes a font's glyph material on first request, raises the rebuild notice shared by all fonts,
 * and copies fonts.
 */
#include "engine/assets/Font.h"

#include "engine/assets/AssetStore.h"
#include "engine/assets/Material.h"
#include "engine/core/Engine.h"

namespace engine {

std::shared_ptr<Material> Font::material() const {
    // After SetMaterial with null, the next call makes a new material again.
    if (!m_Material) {
        m_Material = AssetStore::Create<Material>("Font Material");
        m_Material->shaderName = "GUI/Text Shader";
    }
    return m_Material;
}

MulticastDelegate<Font*>& Font::textureRebuilt() {
    static MulticastDelegate<Font*> s_event;
    return s_event;
}

void Font::NotifyTextureRebuilt(Font* font) {
    if (!font) return;
    Engine::RaiseGuarded("Font.textureRebuilt", textureRebuilt(), font);
}

std::shared_ptr<Asset> Font::CloneAsset() const {
    auto copy = std::make_shared<Font>(GetName());
    copy->fontNames = fontNames;
    copy->fontSize = fontSize;
    copy->dynamic = dynamic;
    copy->data = data;
    // Both fonts share one material object from here on; if none was made yet, each later makes
    // its own.
    copy->m_Material = m_Material;
    return copy;
}

}  // namespace engine
