#include "engine/ui/Shadow.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Graphic.h"

namespace engine {

Graphic* Shadow::graphic() const { return GetComponent<Graphic>(); }

void Shadow::MarkGraphic() const {
    if (Graphic* g = graphic()) g->SetVerticesDirty();
}

void Shadow::SetEffectColor(const Color& c) {
    if (m_EffectColor == c) return;
    m_EffectColor = c;
    MarkGraphic();
}

void Shadow::SetEffectDistance(const Vector2& d) {
    if (m_EffectDistance == d) return;
    m_EffectDistance = d;
    MarkGraphic();
}

void Shadow::OnEnable() { MarkGraphic(); }
void Shadow::OnDisable() { MarkGraphic(); }

}  // namespace engine
