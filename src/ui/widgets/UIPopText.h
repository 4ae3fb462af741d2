#pragma once
// A light text renderer that is not one of the canvas's graphics: it lays its glyphs into one
// mesh shared by every pop text ("Shared UI Mesh") through one shared vertex builder and hands
// the result to its own canvas renderer at once. Colour and Alpha (which animations drive, and
// which always wins over the colour's alpha) reach the renderer as its colour, so neither builds
// the mesh again. Its per-frame step does what was marked: the mesh, the material (the font's),
// the colour. Enabling marks mesh and material; disabling clears the renderer.

#include <memory>
#include <string>

#include "engine/assets/Font.h"
#include "engine/assets/Material.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"
#include "engine/scene/Component.h"
#include "engine/ui/TextGenerator.h"

namespace engine {
class Canvas;
class CanvasRenderer;
class Mesh;
class RectTransform;
class Texture;
class VertexHelper;
}  // namespace engine

class UIPopText : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIPopText";

    float Alpha = 1;

    const std::string& text() const { return m_Text; }
    void SetText(std::string text);
    const std::shared_ptr<engine::Font>& font() const { return m_font; }
    void SetFont(std::shared_ptr<engine::Font> font);
    engine::TextAnchor alignment() const { return m_alignment; }
    void SetAlignment(engine::TextAnchor anchor) { m_alignment = anchor; }
    int fontSize() const { return m_fontsize; }
    void SetFontSize(int size);
    const engine::Color& color() const { return m_Color; }
    void SetColor(const engine::Color& color);

    virtual std::shared_ptr<engine::Material> defaultMaterial() const;
    virtual std::shared_ptr<engine::Material> material() const;
    virtual void SetMaterial(std::shared_ptr<engine::Material> material);
    std::shared_ptr<engine::Texture> mainTexture() const;
    // 1 without a canvas; the canvas's scale without a font or with a dynamic one; a bitmap
    // font's size over fontSize; else 1.
    float pixelsPerUnit() const;
    engine::Canvas* canvas() const;
    int depth() const;
    engine::RectTransform* rectTransform() const;
    engine::CanvasRenderer* canvasRenderer() const;

    // How many times this pop text built its mesh.
    int meshBuilds() const { return m_MeshBuilds; }
    // The mesh every pop text fills.
    static const std::shared_ptr<engine::Mesh>& sharedMesh();

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void UpdateGeometry();
    void Populate(engine::VertexHelper& vh);

    std::string m_Text;
    std::unique_ptr<engine::TextGenerator> m_TextCache;
    std::shared_ptr<engine::Font> m_font;
    engine::TextAnchor m_alignment = engine::TextAnchor::MiddleCenter;
    int m_fontsize = 32;
    std::shared_ptr<engine::Material> m_Material;
    engine::Color m_Color = engine::Color::White();
    bool m_VertsDirty = false;
    bool m_MaterialDirty = false;
    bool m_ColorDirty = false;
    int m_MeshBuilds = 0;
};
