#pragma once
// A radial blur over a camera's image: placed on a camera's object with its material
// (RadiusBlurMat), it takes each image the camera renders and copies it to the camera's target
// through the material. The centre, offset and range (RadiusData) and the iteration count go
// into the material's "_RadiusData" and "_RadiusIteration" only when they differ from the values
// last written. Without a material the image passes through unchanged.
//
// SetParam, the scripts' values through the camera manager, writes the material directly and
// leaves the fields and the last-written values alone, so those values hold until the fields
// change.

#include <array>
#include <memory>

#include "engine/assets/Material.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"

class OVRadiusBlur final : public engine::Behaviour, public engine::ImageEffect {
public:
    using Vector4 = engine::Material::Vector4;

    Vector4 RadiusData{0.5f, 0.5f, 0, 0};  // centre x, centre y, offset, centre range
    float IterationCount = 3;
    std::shared_ptr<engine::Material> RadiusBlurMat;

    void OnRenderImage(const std::shared_ptr<engine::RenderTexture>& src,
                       const std::shared_ptr<engine::RenderTexture>& dst) override;
    void SetParam(float centerX, float centerY, float offset, float centerRange, float radiusIteration);

    const Vector4& CurRadiusData() const { return m_curRadiusData; }
    float CurIteration() const { return m_Iteration; }

    // Registers "OVRadiusBlur" for bundles (safe to call again).
    static void RegisterComponentType();

private:
    Vector4 m_curRadiusData{0.5f, 0.5f, 0, 0};
    float m_Iteration = 3;
};
