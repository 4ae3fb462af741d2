#pragma once
// The base of everything a canvas would draw: a colour, a material (the canvas default unless
// one is set), whether it takes pointer hits, and rebuild marks that changes set and the canvas
// update clears.
//
// The canvas update rebuilds a marked graphic: for changed vertices it fills the shared vertex
// builder through OnPopulateMesh (a plain graphic gives one quad over its rectangle in its
// colour), lets every enabled IMeshModifier of the object change it, in component order, and
// hands the result to the object's CanvasRenderer; for a changed material it gives the renderer
// the material and the graphic's texture. A disabled graphic's renderer is cleared. Nothing is
// drawn: the renderer's state is what a draw would use.
//
// Raycast answers whether a screen point hits the graphic: it must be active and enabled, its
// rectangle must hold the point, and every enabled filter at or above it (masks, rectangle masks,
// canvas groups that do not block raycasts) must let it through, up to a canvas that overrides
// sorting; a canvas group that ignores its parents ends the canvas-group test there.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/render/Color.h"
#include "engine/render/Vector2.h"
#include "engine/scene/Component.h"

namespace engine {

class Camera;
class Canvas;
class CanvasRenderer;
class RectTransform;
class Texture;
class VertexHelper;

class Graphic : public Behaviour {
public:
    Color color() const { return m_Color; }
    void SetColor(const Color& c);
    bool raycastTarget = true;

    // The material set, else the default one.
    std::shared_ptr<Material> material() const;
    // Null goes back to the default.
    void SetMaterial(std::shared_ptr<Material> m);
    bool hasCustomMaterial() const { return static_cast<bool>(m_Material); }
    virtual std::shared_ptr<Material> defaultMaterial() const;

    RectTransform* rectTransform() const;
    // The object's renderer, added when missing.
    CanvasRenderer* canvasRenderer() const;
    // The texture the renderer is given with the material; none for a plain graphic.
    virtual std::shared_ptr<Texture> graphicTexture() const { return nullptr; }
    // On a pixel-perfect canvas the point (in local units) moved onto the canvas's pixel grid;
    // otherwise the point itself.
    Vector2 PixelAdjustPoint(const Vector2& point) const;
    // The nearest enabled canvas at or above the object.
    Canvas* canvas() const;

    void SetAllDirty();
    virtual void SetVerticesDirty();
    void SetMaterialDirty();
    bool isVerticesDirty() const { return m_VerticesDirty; }
    bool isMaterialDirty() const { return m_MaterialDirty; }
    // How often the canvas update rebuilt this graphic.
    int rebuildCount() const { return m_RebuildCount; }
    // Brings the renderer up to date and clears the marks (the canvas update does this for every
    // marked graphic).
    virtual void Rebuild();
    // The mesh built and handed to the renderer now; the material and texture likewise.
    void UpdateGeometry();
    void UpdateMaterial();

    virtual bool Raycast(const Vector2& screenPoint, const Camera* eventCamera) const;
    // Sizes the rectangle to the content's natural size; nothing for a plain graphic.
    virtual void SetNativeSize() {}

    // Enabled graphics on active objects, in the order they were enabled.
    static std::vector<Graphic*> allGraphics();
    static void RebuildDirtyGraphics();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    Graphic() = default;
    // Fills the builder with this graphic's vertices; the builder arrives holding the last
    // graphic's, so an override clears it first.
    virtual void OnPopulateMesh(VertexHelper& vh);
    // The one builder all graphics fill in turn (UI work runs on the main thread only).
    static VertexHelper& SharedVertexHelper();

private:
    // Puts it on the list the next canvas update looks at.
    void Queue();

    Color m_Color = Color::White();
    std::shared_ptr<Material> m_Material;
    bool m_VerticesDirty = true;
    bool m_MaterialDirty = true;
    bool m_Queued = false;
    bool m_Listed = false;             // among the enabled graphics
    std::uint64_t m_EnabledOrder = 0;  // when it joined them
    int m_RebuildCount = 0;
};

}  // namespace engine
