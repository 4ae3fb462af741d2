#pragma once
// Sets the scale factor of the root canvas on its object: a constant factor, or one that makes
// a reference resolution fit the screen (matching its width, its height or a blend of both in
// log space, or expanding or shrinking to fit). Physical size is taken as the constant factor:
// the headless screen has no density.

#include "engine/render/Vector2.h"
#include "engine/scene/Component.h"

namespace engine {

class CanvasScaler final : public Behaviour {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
    enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

    CanvasScaler() = default;

    ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
    float scaleFactor = 1;
    Vector2 referenceResolution{800, 600};
    ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
    float matchWidthOrHeight = 0;  // 0 width, 1 height
    float referencePixelsPerUnit = 100;

    // The factor for a screen (or camera target) of that size in pixels.
    float ComputeScaleFactor(const Vector2& screenSize) const;

private:
    // What the factor is computed from, all of four bytes each so that two compare as bytes.
    struct Inputs {
        ScaleMode mode;
        float factor;
        Vector2 reference;
        ScreenMatchMode match;
        float matchWidthOrHeight;
        Vector2 screen;
    };
    // Every root canvas asks every frame, nearly always for the same screen and settings: the
    // last answer is kept with its inputs.
    mutable Inputs m_LastInputs{};
    mutable float m_LastFactor = 0;
    mutable bool m_HasLast = false;
    float Compute(const Vector2& screenSize) const;
};

}  // namespace engine
