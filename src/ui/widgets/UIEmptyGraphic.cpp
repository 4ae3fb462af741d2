/*
 * Answers each mesh request by clearing the helper, adding no vertices.
 */
#include "ui/widgets/UIEmptyGraphic.h"

#include "engine/ui/VertexHelper.h"

void UIEmptyGraphic::OnPopulateMesh(engine::VertexHelper& vh) { vh.Clear(); }
