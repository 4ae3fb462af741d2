#pragma once
// A mesh effect that draws the graphic once more under itself, offset and tinted: its colour, its
// offset in UI units and whether the graphic's own alpha multiplies the colour's. The copies come
// first in the triangle stream (drawn under), the graphic's own vertices follow unchanged.
// Changes mark the graphic on the same object for rebuild.

#include "engine/render/Color.h"
#include "engine/render/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Graphic;

class Shadow : public Behaviour, public IMeshModifier {
public:
    Shadow() = default;

    Color effectColor() const { return m_EffectColor; }
    void SetEffectColor(const Color& c);
    Vector2 effectDistance() const { return m_EffectDistance; }
    void SetEffectDistance(const Vector2& d);
    bool useGraphicAlpha = true;

    Graphic* graphic() const;

    void OnEnable() override;
    void OnDisable() override;

    // Nothing unless active and enabled.
    void ModifyMesh(VertexHelper& vh) override;

protected:
    // Vertices start..end of the stream are appended again unchanged; the ones in place move by
    // (x, y) and take the effect colour.
    void ApplyShadow(std::vector<UIVertex>& verts, std::size_t start, std::size_t end, float x, float y) const;
    // The stream buffer mesh effects of this kind share (main thread only).
    static std::vector<UIVertex>& Scratch();

private:
    void MarkGraphic() const;
    Color m_EffectColor{0, 0, 0, 0.5f};
    Vector2 m_EffectDistance{1, -1};
};

}  // namespace engine
