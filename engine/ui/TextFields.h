#pragma once
// The bundle fields of a text: the graphic's, then the text, font, size, style, spacing, rich
// text, alignment, wrapping and best fit. Text widgets start their field table from it.

#include "engine/assets/Font.h"
#include "engine/ui/GraphicFields.h"
#include "engine/ui/Text.h"

namespace engine {

template <class C>
fieldjson::FieldTable<C> TextFieldTable() {
    return GraphicFieldTable<C>()
        .Property("text", &Text::text, &Text::SetText)
        .AssetRefMember("font", &Text::font)
        .CountProperty("fontSize", &Text::fontSize, &Text::SetFontSize)
        .Member("fontStyle", &Text::fontStyle)
        .Member("lineSpacing", &Text::lineSpacing)
        .Member("supportRichText", &Text::supportRichText)
        .Property("alignment", &Text::alignment, &Text::SetAlignment)
        .Member("alignByGeometry", &Text::alignByGeometry)
        .Member("horizontalOverflow", &Text::horizontalOverflow)
        .Member("verticalOverflow", &Text::verticalOverflow)
        .Member("resizeTextForBestFit", &Text::resizeTextForBestFit)
        .CountMember("resizeTextMinSize", &Text::resizeTextMinSize)
        .CountMember("resizeTextMaxSize", &Text::resizeTextMaxSize);
}

}  // namespace engine
