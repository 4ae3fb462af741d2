#pragma once
// A shadow drawn four times, once at each diagonal of its effect distance.

#include "engine/ui/Shadow.h"

namespace engine {

class Outline : public Shadow {
public:
    Outline() = default;
    // Four copies, at (x, y), (x, -y), (-x, y), (-x, -y) of the effect distance: 5n vertices.
    void ModifyMesh(VertexHelper& vh) override;
};

}  // namespace engine
