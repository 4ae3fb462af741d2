#include "ui/widgets/UIRichText.h"

void UIRichText::ClickLink(const std::string& link, engine::PointerEventData& eventData) {
    if (onRichTextClick) onRichTextClick(link, eventData);
}
