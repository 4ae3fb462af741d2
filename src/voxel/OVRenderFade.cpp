/*
 * Runs a fade in two stages: SetShow picks the materials and sets the start time, then
 * UpdateAlpha, meant to be called each frame, writes their opacity until the time is up. Each
 * change of direction gathers the materials and renderers afresh from the list passed in. After a
 * fade-in UpdateAlpha restores the base shaders; after a fade-out the twins stay on, which is how
 * the next SetShow recognises what to bring back.
 */
#include "voxel/OVRenderFade.h"

#include "engine/core/Time.h"
#include "resources/OVAssetsManager.h"

namespace {
bool Has(const OVAssetsManager::ShaderMap& map, const std::string& name) { return map.find(name) != map.end(); }
}  // namespace

bool OVRenderFade::SetShow(bool show, const std::vector<engine::Renderer*>& renderers) {
    if (show == m_Show) return false;
    m_Show = show;
    const float now = engine::Time::time();
    // Reversing a fade-out after 0.2 s: alpha stands at 0.6, the start is set 0.3 s back, and the
    // fade-in begins at 0.3 * 2 = 0.6.
    const float elapsed = now - m_StartTime;
    // A fade still under way goes back from where it stands.
    m_StartTime = m_Running && elapsed < RenderAlphaDuration ? now - (RenderAlphaDuration - elapsed) : now;
    m_Running = true;

    const OVAssetsManager& assets = OVAssetsManager::Instance();
    m_Materials.clear();
    m_Renderers.clear();
    for (engine::Renderer* r : renderers) {
        if (!r || !r->IsAlive()) continue;
        std::shared_ptr<engine::Material> mat = r->sharedMaterial() ? r->material() : nullptr;
        const std::string shader = mat ? mat->shaderName : std::string();
        const bool scene = mat && Has(assets.SceneShaders(), shader);
        const bool twin = mat && Has(assets.SceneAlphaShaders(), shader);
        if (!show) {
            if (scene) {
                if (auto alpha = assets.GetRalateShader(shader)) mat->SetShader(alpha);
                r->sortingOrder = FadeSortingOrder;
            }
            // A renderer already on its twin, as when a fade-in is reversed, keeps its shader and
            // sorting order and is only collected.
            if (scene || twin) {
                m_Materials.push_back(mat);
                m_Renderers.emplace_back(r);
            } else {
                r->enabled = false;
            }
        } else {
            if (twin) {
                m_Materials.push_back(mat);
                m_Renderers.emplace_back(r);
            } else if (!scene) {
                r->enabled = true;
            }
        }
    }
    return true;
}

void OVRenderFade::SetAlpha(float alpha) {
    for (auto& m : m_Materials)
        if (m) m->SetFloat("_Alpha", alpha);
}

bool OVRenderFade::UpdateAlpha() {
    if (!m_Running) return false;
    const float elapsed = engine::Time::time() - m_StartTime;
    if (elapsed < RenderAlphaDuration) {
        // Doubling maps 0 to 0.5 s onto 0 to 1, so the factor is tied to RenderAlphaDuration.
        const float a = elapsed * 2;
        SetAlpha(m_Show ? a : 1 - a);
        return false;
    }
    m_Running = false;
    m_StartTime = 0;
    if (!m_Show) {
        SetAlpha(0);  // still drawn with the twin, invisible
        return false;
    }
    const OVAssetsManager& assets = OVAssetsManager::Instance();
    for (auto& m : m_Materials)
        if (m)
            if (auto base = assets.GetRalateShader(m->shaderName)) m->SetShader(base);
    for (auto& r : m_Renderers)
        if (engine::Renderer* renderer = r.Get()) renderer->sortingOrder = 0;
    return true;
}
