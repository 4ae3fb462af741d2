#pragma once
// A mesh effect that would draw the graphic once more, offset and tinted: its colour, its offset
// in UI units and whether the graphic's own alpha multiplies the colour's. Changes mark the
// graphic on the same object for rebuild.

#include "engine/render/Color.h"
#include "engine/render/Vector2.h"
#include "engine/scene/Component.h"

namespace engine {

class Graphic;

class Shadow : public Behaviour {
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

private:
    void MarkGraphic() const;
    Color m_EffectColor{0, 0, 0, 0.5f};
    Vector2 m_EffectDistance{1, -1};
};

}  // namespace engine
