#pragma once
// An image drawn as a ring or a disc. It is a graphic of its own (not an image), and a UI node
// takes it as its image when the node has no plain image.

#include "engine/ui/Graphic.h"

class UICircleImage : public engine::Graphic {
public:
    static constexpr const char* TypeName = "UICircleImage";
    UICircleImage() = default;
};
