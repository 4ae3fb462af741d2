#pragma once
// Sizes its own rectangle to the minimum or preferred size of its layout elements, per axis,
// at each layout rebuild.

#include "engine/scene/Component.h"

namespace engine {

class ContentSizeFitter : public Behaviour {
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    ContentSizeFitter() = default;

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal();
    void SetLayoutVertical();

    void Awake() override;

private:
    void Fit(int axis, FitMode mode);
};

}  // namespace engine
