#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/assets/AssetStore.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/FieldJson.h"

namespace engine {

namespace {
const bool s_registered = (RegisterRendererComponentTypes(), true);
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) { m_Materials = std::move(materials); }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    if (m_Materials.empty()) m_Materials.resize(1);
    m_Materials[0] = std::move(material);
}

bool Renderer::IsInstance(const std::shared_ptr<Material>& m) const {
    return std::any_of(m_Instances.begin(), m_Instances.end(),
                       [&](const std::weak_ptr<Material>& w) { return w.lock() == m; });
}

std::vector<std::shared_ptr<Material>> Renderer::materials() {
    // Copies no slot holds any more are forgotten.
    std::erase_if(m_Instances, [&](const std::weak_ptr<Material>& w) {
        auto m = w.lock();
        return !m || std::find(m_Materials.begin(), m_Materials.end(), m) == m_Materials.end();
    });
    for (auto& slot : m_Materials) {
        if (!slot || IsInstance(slot)) continue;
        auto copy = std::static_pointer_cast<Material>(slot->Clone());
        copy->SetName(slot->GetName() + " (Instance)");
        m_Instances.push_back(copy);
        slot = std::move(copy);
    }
    return m_Materials;
}

std::shared_ptr<Material> Renderer::material() {
    auto all = materials();
    return all.empty() ? nullptr : all[0];
}

bool Renderer::isVisibleInHierarchy() const {
    return enabled && IsAlive() && GetGameObject() && GetGameObject()->ActiveInHierarchy();
}

namespace {

// "materials": a list of material references, in slot order (null for an empty slot).
template <class R>
fieldjson::FieldTable<R> RendererFields() {
    return fieldjson::FieldTable<R>()
        .Custom([](R& r, const nlohmann::json& f, const ComponentContext&) { fieldjson::Read(f, "enabled", r.enabled); },
                [](const R& r, nlohmann::json& j) { j["enabled"] = r.enabled; })
        .Member("receiveShadows", &Renderer::receiveShadows)
        .Member("shadowCastingMode", &Renderer::shadowCastingMode)
        .Member("sortingOrder", &Renderer::sortingOrder)
        .Custom(
            [](R& r, const nlohmann::json& f, const ComponentContext& ctx) {
                auto* v = fieldjson::Get(f, "materials");
                if (!v || !v->is_array()) return;
                std::vector<std::shared_ptr<Material>> list;
                for (auto& e : *v) list.push_back(e.is_null() ? nullptr : ctx.Resolve<Material>(e));
                r.SetSharedMaterials(std::move(list));
            },
            [](const R& r, nlohmann::json& j) {
                nlohmann::json list = nlohmann::json::array();
                for (auto& m : r.sharedMaterials()) list.push_back(ComponentContext::RefOf(m));
                j["materials"] = std::move(list);
            });
}

}  // namespace

void RegisterRendererComponentTypes() {
    RendererFields<MeshRenderer>().Register("MeshRenderer");
    RendererFields<SkinnedMeshRenderer>()
        .Member("sharedMesh", &SkinnedMeshRenderer::sharedMesh)
        .Member("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen)
        .Member("quality", &SkinnedMeshRenderer::quality)
        .Register("SkinnedMeshRenderer");
}

}  // namespace engine
