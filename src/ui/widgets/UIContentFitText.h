#pragma once
// Sizes a rectangle to the preferred size of a text after the text is set: with HorizontalFit
// the width (size delta x) becomes the text's preferred width, then with VerticalFit the height
// (size delta y) its preferred height at that width.

#include "engine/scene/Component.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

class UIContentFitText : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIContentFitText";
    bool HorizontalFit = false;
    bool VerticalFit = false;
    void FitContent(engine::Text* text, engine::RectTransform* rectTrans);
};
