#pragma once
// The base of everything a canvas would draw: a colour, a material (the canvas default unless
// one is set), whether it takes pointer hits, and rebuild marks that changes set and the canvas
// update clears (nothing is drawn; the marks say that a redraw would be due).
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
class RectTransform;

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
    // The nearest enabled canvas at or above the object.
    Canvas* canvas() const;

    void SetAllDirty();
    void SetVerticesDirty();
    void SetMaterialDirty();
    bool isVerticesDirty() const { return m_VerticesDirty; }
    bool isMaterialDirty() const { return m_MaterialDirty; }
    // How often the canvas update rebuilt this graphic.
    int rebuildCount() const { return m_RebuildCount; }
    // Clears the marks (the canvas update does this for every marked graphic).
    virtual void Rebuild();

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
