/*
 * Applies a material to each camera image and passes changed fields on to it first. Bundles fill
 * the fields through the table registered here, while SetParam bypasses them and writes to the
 * material directly.
 */
#include "scene/OVRadiusBlur.h"

#include "engine/render/Graphics.h"
#include "engine/ui/FieldJson.h"

namespace {
// Static initialisation runs the registration, so no start-up code has to call it.
const bool s_registered = (OVRadiusBlur::RegisterComponentType(), true);
}  // namespace

void OVRadiusBlur::RegisterComponentType() {
    engine::fieldjson::FieldTable<OVRadiusBlur>()
        .Enabled()
        .Custom(
            [](OVRadiusBlur& c, const nlohmann::json& f, const engine::ComponentContext&) {
                auto* v = engine::fieldjson::Get(f, "RadiusData");
                // Everything is checked before the first write, so the array is never half filled:
                // [0.5, 0.5, "x", 1] leaves all four values as they were.
                if (!v || !v->is_array() || v->size() != 4) return;
                for (auto& e : *v)
                    if (!e.is_number()) return;
                for (std::size_t i = 0; i < 4; ++i) c.RadiusData[i] = (*v)[i].get<float>();
            },
            [](const OVRadiusBlur& c, nlohmann::json& j) {
                j["RadiusData"] = {c.RadiusData[0], c.RadiusData[1], c.RadiusData[2], c.RadiusData[3]};
            })
        .Member("IterationCount", &OVRadiusBlur::IterationCount)
        .AssetRefMember("RadiusBlurMat", &OVRadiusBlur::RadiusBlurMat)
        .Register("OVRadiusBlur");
}

void OVRadiusBlur::OnRenderImage(const std::shared_ptr<engine::RenderTexture>& src,
                                 const std::shared_ptr<engine::RenderTexture>& dst) {
    if (!RadiusBlurMat) {
        engine::Graphics::Blit(src, dst);
        return;
    }
    // The last-written values start equal to the field defaults, so untouched defaults are not
    // sent and the material keeps its own.
    if (RadiusData != m_curRadiusData) {
        m_curRadiusData = RadiusData;
        RadiusBlurMat->SetVector("_RadiusData", m_curRadiusData);
    }
    if (IterationCount != m_Iteration) {
        m_Iteration = IterationCount;
        RadiusBlurMat->SetFloat("_RadiusIteration", m_Iteration);
    }
    engine::Graphics::Blit(src, dst, RadiusBlurMat);
}

void OVRadiusBlur::SetParam(float centerX, float centerY, float offset, float centerRange, float radiusIteration) {
    // Without a material the values are dropped, not kept for later.
    if (!RadiusBlurMat) return;
    RadiusBlurMat->SetVector("_RadiusData", {centerX, centerY, offset, centerRange});
    RadiusBlurMat->SetFloat("_RadiusIteration", radiusIteration);
}
