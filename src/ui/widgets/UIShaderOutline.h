#pragma once
// A text outline of our own, cheaper than the engine's four copies: each glyph quad of the
// triangle stream (six vertices: top left, top right, bottom right, bottom right, bottom left,
// top left) is copied unchanged to the end of the stream, and the quad in place grows by
// OutlineXY on every side and turns opaque black, so it is drawn under its glyph. Quads of zero
// height (empty glyphs) are left as they are. Off below its graphic level.

#include <cstdint>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/VertexHelper.h"
#include "ui/widgets/UIGraphicLevel.h"

class UIShaderOutline : public engine::Behaviour, public engine::IMeshModifier {
public:
    static constexpr const char* TypeName = "UIShaderOutline";
    static EUIGraphicLevel SystemGraphicLevel;
    EUIGraphicLevel SelfGraphicLevel = EUIGraphicLevel::Level_Low;
    std::int32_t OutlineXY = 2;

    bool IsOn() const { return uigraphic::IsOn(SystemGraphicLevel, SelfGraphicLevel); }
    void ModifyMesh(engine::VertexHelper& vh) override;
    // The step itself on a triangle stream, in place.
    static void Outline(std::vector<engine::UIVertex>& verts, float o);

    void OnEnable() override { MarkGraphic(); }
    void OnDisable() override { MarkGraphic(); }

private:
    void MarkGraphic() const;
    std::vector<engine::UIVertex> m_Verts;
};
