#pragma once
// Sizes its own rectangle to the minimum or preferred size of its layout elements, per axis,
// at each layout rebuild.

#include "engine/scene/Component.h"
#include "engine/ui/FieldWatch.h"

namespace engine {

class ContentSizeFitter : public Behaviour {
public:
    enum class FitMode { Unconstrained = 0, MinSize = 1, PreferredSize = 2 };

    ContentSizeFitter() = default;

    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

    void SetLayoutHorizontal();
    void SetLayoutVertical();
    // Whether the fit modes changed since the last call.
    bool FitInputsChanged() { return m_Watch.Changed(horizontalFit, verticalFit); }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void Fit(int axis, FitMode mode);
    FieldWatch<FitMode, FitMode> m_Watch;
};

}  // namespace engine
