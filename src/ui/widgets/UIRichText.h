#pragma once
// A text with links. A click on a link calls onRichTextClick with the link's text and the
// pointer event; a UI node that registers the rich-text click replaces whatever was set.
// Links are not laid out here: ClickLink is how the link layer (and tests) report a click.

#include <string>

#include "engine/core/Delegate.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"

class UIRichText : public engine::Text {
public:
    static constexpr const char* TypeName = "UIRichText";

    engine::Delegate<void(const std::string&, engine::PointerEventData&)> onRichTextClick;

    // Calls onRichTextClick when one is set.
    void ClickLink(const std::string& link, engine::PointerEventData& eventData);
};
