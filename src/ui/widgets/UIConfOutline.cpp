/*
 * Passes the mesh to the engine's outline or shadow only while the component is active and its
 * graphic level allows it; otherwise the mesh stays unchanged.
 */
#include "ui/widgets/UIConfOutline.h"

EUIGraphicLevel UIConfOutline::SystemGraphicLevel = EUIGraphicLevel::Level_Medium;
EUIGraphicLevel UIConfShadow::SystemGraphicLevel = EUIGraphicLevel::Level_Medium;

void UIConfOutline::ModifyMesh(engine::VertexHelper& vh) {
    if (IsActiveAndEnabled() && IsOn()) engine::Outline::ModifyMesh(vh);
}

void UIConfShadow::ModifyMesh(engine::VertexHelper& vh) {
    if (IsActiveAndEnabled() && IsOn()) engine::Shadow::ModifyMesh(vh);
}
