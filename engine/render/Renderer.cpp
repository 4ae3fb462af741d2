/*
 * Holds a renderer's material slots, its world bounds and the bones of skinned meshes, and maps
 * all of these to and from JSON. Materials and bones both work lazily: materials() replaces shared
 * materials with private copies on demand, and bone names read from JSON wait until bones() or
 * boneNames() looks them up in the hierarchy. The field tables at the end read through the same
 * setters as other callers, so loaded data follows the same rules. Registration runs during static
 * initialisation, through s_registered.
 */
#include "engine/render/Renderer.h"

#include <algorithm>

#include "engine/assets/AssetStore.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/FieldJson.h"

namespace engine {

namespace {
// The comma expression calls the registration for its effect and yields true, which gives the
// constant something to hold.
const bool s_registered = (RegisterRendererComponentTypes(), true);
}

// m_Instances is left as it is; materials() later forgets the copies that are no longer in a slot.
void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) { m_Materials = std::move(materials); }

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    // Only slot 0 changes and later slots keep their materials. With an empty list, even a null
    // material leaves one empty slot behind.
    if (m_Materials.empty()) m_Materials.resize(1);
    m_Materials[0] = std::move(material);
}

// An expired entry locks to null and would equal a null material, so the caller rules out empty
// slots first.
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
        // Skipping known copies is what makes repeated calls answer the same objects. Two slots
        // sharing one material get a copy each, because after the first is replaced the second
        // still holds the original.
        if (!slot || IsInstance(slot)) continue;
        auto copy = std::static_pointer_cast<Material>(slot->Clone());
        copy->SetName(slot->GetName() + " (Instance)");
        // Stored as a weak reference, so this record does not keep a copy alive after the slots
        // let go of it.
        m_Instances.push_back(copy);
        slot = std::move(copy);
    }
    return m_Materials;
}

std::shared_ptr<Material> Renderer::material() {
    // This gives every filled slot its own copy, not just the first.
    auto all = materials();
    return all.empty() ? nullptr : all[0];
}

bool Renderer::isVisibleInHierarchy() const {
    return enabled && IsAlive() && GetGameObject() && GetGameObject()->ActiveInHierarchy();
}

void SkinnedMeshRenderer::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    m_Mesh = std::move(mesh);
    // The name is taken at assignment, so renaming the mesh later does not change it, and
    // assigning null clears it.
    sharedMesh = m_Mesh ? m_Mesh->GetName() : std::string();
}

void SkinnedMeshRenderer::SetBones(const std::vector<Transform*>& bones) {
    m_Bones.clear();
    m_BoneNames.clear();
    for (Transform* b : bones) {
        m_Bones.emplace_back(b);
        // An empty name stands for a null bone, which keeps both lists the same length and in the
        // same order.
        m_BoneNames.push_back(b ? b->GetGameObject()->GetName() : std::string());
    }
    // The transforms were given directly, so no search by name may replace them.
    m_BonesBound = true;
}

void SkinnedMeshRenderer::SetBoneNames(std::vector<std::string> names) {
    m_BoneNames = std::move(names);
    // Empty references sized to the names, because BindNamedBones writes to m_Bones by index.
    m_Bones.assign(m_BoneNames.size(), Ref<Transform>());
    m_BonesBound = false;
}

namespace {
// Tests a transform before its children and takes children in order, so of several objects with
// the same name the first in that order wins.
Transform* FindByName(Transform* t, const std::string& name) {
    if (t->GetGameObject()->GetName() == name) return t;
    for (int i = 0; i < t->childCount(); ++i)
        if (Transform* found = FindByName(t->GetChild(i), name)) return found;
    return nullptr;
}
}  // namespace

void SkinnedMeshRenderer::BindNamedBones() const {
    if (m_BonesBound) return;
    const GameObject* go = GetGameObject();
    // Without an object there is no hierarchy to search; the bones stay unbound and the next call
    // tries again.
    if (!go) return;
    Transform* root = go->GetTransform()->root();
    for (std::size_t i = 0; i < m_BoneNames.size(); ++i)
        if (!m_BoneNames[i].empty()) m_Bones[i] = FindByName(root, m_BoneNames[i]);
    // Set even if some names matched nothing. Those slots stay null and are not searched for again
    // until SetBoneNames is called.
    m_BonesBound = true;
}

std::vector<Transform*> SkinnedMeshRenderer::bones() const {
    BindNamedBones();
    std::vector<Transform*> out;
    out.reserve(m_Bones.size());
    for (const auto& b : m_Bones) out.push_back(b.Get());
    return out;
}

std::vector<std::string> SkinnedMeshRenderer::boneNames() const {
    BindNamedBones();
    std::vector<std::string> out = m_BoneNames;
    // A live bone answers its object's present name, so renames show up; a missing or destroyed
    // one falls back to the stored name.
    for (std::size_t i = 0; i < out.size(); ++i)
        if (Transform* t = m_Bones[i].Get()) out[i] = t->GetGameObject()->GetName();
    return out;
}

Bounds Renderer::bounds() const {
    const Transform* t = GetGameObject() ? GetGameObject()->GetTransform() : nullptr;
    if (!t) return localBounds;
    const Vector3 lo = localBounds.min(), hi = localBounds.max();
    Vector3 wlo{0, 0, 0}, whi{0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        // The three low bits of i choose low or high per axis, which covers all eight corners: i =
        // 5 (binary 101) takes hi.x, lo.y, hi.z. All eight are needed because rotation can make
        // any of them the outermost. A box from -1 to 1 turned 45 degrees about y, at scale 1,
        // reaches about 1.414 along world x.
        const Vector3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        const Vector3 w = t->TransformPoint(corner);
        if (i == 0) {
            // The first corner starts both limits; starting from zero would stretch the box to
            // include the world origin.
            wlo = whi = w;
            continue;
        }
        wlo = {std::min(wlo.x, w.x), std::min(wlo.y, w.y), std::min(wlo.z, w.z)};
        whi = {std::max(whi.x, w.x), std::max(whi.y, w.y), std::max(whi.z, w.z)};
    }
    Bounds out;
    out.SetMinMax(wlo, whi);
    return out;
}

namespace {

// Accepts exactly three numbers and leaves out untouched otherwise.
bool ReadVector3(const nlohmann::json& v, Vector3& out) {
    if (!v.is_array() || v.size() != 3 || !v[0].is_number() || !v[1].is_number() || !v[2].is_number()) return false;
    out = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    return true;
}

// "materials": a list of material references, in slot order (null for an empty slot).
template <class R>
fieldjson::FieldTable<R> RendererFields() {
    // The fields both renderer kinds share. Each Custom pairs a reader with a writer, and the
    // readers below leave the renderer unchanged when the value has the wrong shape.
    return fieldjson::FieldTable<R>()
        .Custom([](R& r, const nlohmann::json& f, const ComponentContext&) { fieldjson::Read(f, "enabled", r.enabled); },
                [](const R& r, nlohmann::json& j) { j["enabled"] = r.enabled; })
        .Member("receiveShadows", &Renderer::receiveShadows)
        .Member("shadowCastingMode", &Renderer::shadowCastingMode)
        .Member("sortingOrder", &Renderer::sortingOrder)
        .Member("lightProbeUsage", &Renderer::lightProbeUsage)
        .Member("reflectionProbeUsage", &Renderer::reflectionProbeUsage)
        .Member("lightmapIndex", &Renderer::lightmapIndex)
        .Custom(
            [](R& r, const nlohmann::json& f, const ComponentContext&) {
                auto* v = fieldjson::Get(f, "lightmapScaleOffset");
                if (!v || !v->is_array() || v->size() != 4) return;
                // All four entries are checked before any is stored, so a bad list cannot be
                // applied in part.
                for (auto& e : *v)
                    if (!e.is_number()) return;
                for (std::size_t i = 0; i < 4; ++i) r.lightmapScaleOffset[i] = (*v)[i].get<float>();
            },
            [](const R& r, nlohmann::json& j) {
                const auto& o = r.lightmapScaleOffset;
                j["lightmapScaleOffset"] = {o[0], o[1], o[2], o[3]};
            })
        .Custom(
            [](R& r, const nlohmann::json& f, const ComponentContext&) {
                auto* v = fieldjson::Get(f, "localBounds");
                if (!v || !v->is_object()) return;
                Vector3 center, size;
                if (!v->contains("center") || !v->contains("size") || !ReadVector3((*v)["center"], center) ||
                    !ReadVector3((*v)["size"], size))
                    return;
                r.localBounds = Bounds(center, size);
            },
            [](const R& r, nlohmann::json& j) {
                const Vector3 c = r.localBounds.center, s = r.localBounds.size();
                // A box with zero centre and zero size is left out of the JSON.
                if (c.x == 0 && c.y == 0 && c.z == 0 && s.x == 0 && s.y == 0 && s.z == 0) return;
                j["localBounds"] = {{"center", {c.x, c.y, c.z}}, {"size", {s.x, s.y, s.z}}};
            })
        .Custom(
            [](R& r, const nlohmann::json& f, const ComponentContext& ctx) {
                auto* v = fieldjson::Get(f, "materials");
                if (!v || !v->is_array()) return;
                std::vector<std::shared_ptr<Material>> list;
                // A null entry still takes a place in the list, so later materials keep their slot
                // numbers.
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
    RegisterMeshFilterComponentType();  // the mesh a renderer shows
    RendererFields<MeshRenderer>().Register("MeshRenderer");
    RendererFields<SkinnedMeshRenderer>()
        .Custom(
            // A mesh reference ({"$ref": name} or the plain name): the name is kept even when no
            // mesh of that name is at hand.
            [](SkinnedMeshRenderer& r, const nlohmann::json& f, const ComponentContext& ctx) {
                auto* v = fieldjson::Get(f, "sharedMesh");
                if (!v) return;
                std::string name;
                if (v->is_string()) name = v->get<std::string>();
                else if (v->is_object() && v->contains("$ref") && (*v)["$ref"].is_string()) name = (*v)["$ref"].get<std::string>();
                auto mesh = v->is_null() ? nullptr : ctx.Resolve<Mesh>(*v);
                r.SetSharedMesh(mesh);
                // SetSharedMesh(nullptr) has just cleared the name, so it is put back afterwards.
                // An unmatched "Body" leaves no mesh but sharedMesh "Body", which the writer below
                // puts out again as a plain string.
                if (!mesh) r.sharedMesh = name;
            },
            [](const SkinnedMeshRenderer& r, nlohmann::json& j) {
                j["sharedMesh"] = r.GetSharedMesh() ? ComponentContext::RefOf(r.GetSharedMesh()) : nlohmann::json(r.sharedMesh);
            })
        .Custom(
            [](SkinnedMeshRenderer& r, const nlohmann::json& f, const ComponentContext&) {
                auto* v = fieldjson::Get(f, "bones");
                if (!v || !v->is_array()) return;
                std::vector<std::string> names;
                // Entries that are not strings become empty names instead of being skipped:
                // ["Hip", null, "Knee"] keeps "Knee" at index 2, and slot 1 reads null.
                for (auto& e : *v) names.push_back(e.is_string() ? e.get<std::string>() : std::string());
                r.SetBoneNames(std::move(names));
            },
            [](const SkinnedMeshRenderer& r, nlohmann::json& j) { j["bones"] = r.boneNames(); })
        .Member("updateWhenOffscreen", &SkinnedMeshRenderer::updateWhenOffscreen)
        .Member("quality", &SkinnedMeshRenderer::quality)
        .Register("SkinnedMeshRenderer");
}

}  // namespace engine
