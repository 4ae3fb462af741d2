#pragma once
// A shadow drawn four times, once at each diagonal of its effect distance.

#include "engine/ui/Shadow.h"

namespace engine {

class Outline : public Shadow {
public:
    Outline() = default;
};

}  // namespace engine
