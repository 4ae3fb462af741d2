#pragma once
// An invisible touch area: a graphic that draws nothing (its mesh is empty) and still takes
// pointer hits over its rectangle.

#include "engine/ui/Graphic.h"

class UIEmptyGraphic : public engine::Graphic {
public:
    static constexpr const char* TypeName = "UIEmptyGraphic";
    UIEmptyGraphic() = default;

protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override;
};
