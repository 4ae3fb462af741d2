/*
 * Copies a text's preferred size to a rectangle, one axis at a time.
 */
#include "ui/widgets/UIContentFitText.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

void UIContentFitText::FitContent(engine::Text* text, engine::RectTransform* rectTrans) {
    if (!text || !rectTrans) return;
    // The other component is read back and rewritten, so an axis that is not fitted keeps its
    // size.
    if (HorizontalFit) rectTrans->SetSizeDelta({text->preferredWidth(), rectTrans->sizeDelta().y});
    if (VerticalFit) rectTrans->SetSizeDelta({rectTrans->sizeDelta().x, text->preferredHeight()});
}
