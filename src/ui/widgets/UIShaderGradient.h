#pragma once
// A vertical colour gradient over a graphic's mesh: every vertex takes the colour between
// bottomColor (at the lowest vertex) and topColor (at the highest) by its height. Off below its
// graphic level; the scripts' level switch leaves its class level alone.

#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/VertexHelper.h"
#include "ui/widgets/UIGraphicLevel.h"

class UIShaderGradient : public engine::Behaviour, public engine::IMeshModifier {
public:
    static constexpr const char* TypeName = "UIShaderGradient";
    static EUIGraphicLevel SystemGraphicLevel;
    EUIGraphicLevel SelfGraphicLevel = EUIGraphicLevel::Level_Low;
    engine::Color32 topColor{255, 255, 255, 255};
    engine::Color32 bottomColor{0, 0, 0, 255};

    bool IsOn() const { return uigraphic::IsOn(SystemGraphicLevel, SelfGraphicLevel); }
    void ModifyMesh(engine::VertexHelper& vh) override;
    // The step itself on a triangle stream, in place. All vertices at one height take the
    // bottom colour.
    static void Gradient(std::vector<engine::UIVertex>& verts, engine::Color32 bottom, engine::Color32 top);

    void OnEnable() override { MarkGraphic(); }
    void OnDisable() override { MarkGraphic(); }

private:
    void MarkGraphic() const;
    std::vector<engine::UIVertex> m_Verts;
};
