/*
 * Switches a filter between a shared mesh and its own clone by one flag, m_Own, and loads or dumps
 * the reference as JSON. Every assignment runs through SetSharedMesh, which keeps mesh, flag and
 * name in step.
 */
#include "engine/render/MeshFilter.h"

#include "engine/ui/FieldJson.h"

namespace engine {

void MeshFilter::SetSharedMesh(std::shared_ptr<Mesh> mesh) {
    m_Mesh = std::move(mesh);
    m_Own = false;
    sharedMeshName = m_Mesh ? m_Mesh->GetName() : std::string();
}

std::shared_ptr<Mesh> MeshFilter::mesh() {
    if (!m_Mesh || m_Own) return m_Mesh;
    auto copy = std::static_pointer_cast<Mesh>(m_Mesh->Clone());
    // SetMesh takes the name from the clone, so sharedMeshName changes too: "Body" becomes "Body
    // Instance".
    copy->SetName(m_Mesh->GetName() + " Instance");
    SetMesh(copy);
    return copy;
}

void MeshFilter::SetMesh(std::shared_ptr<Mesh> mesh) {
    SetSharedMesh(std::move(mesh));
    // Must follow SetSharedMesh, which clears the flag. A null mesh is never marked as owned.
    m_Own = m_Mesh != nullptr;
}

void RegisterMeshFilterComponentType() {
    fieldjson::FieldTable<MeshFilter>()
        .Custom(
            // A mesh reference ({"$ref": name}) or the plain name: the name is kept even when no
            // mesh of that name is at hand.
            [](MeshFilter& f, const nlohmann::json& fields, const ComponentContext& ctx) {
                auto* v = fieldjson::Get(fields, "sharedMesh");
                if (!v) return;
                std::string name;
                if (v->is_string()) name = v->get<std::string>();
                else if (v->is_object() && v->contains("$ref") && (*v)["$ref"].is_string())
                    name = (*v)["$ref"].get<std::string>();
                auto mesh = v->is_null() ? nullptr : ctx.Resolve<Mesh>(*v);
                f.SetSharedMesh(mesh);
                // SetSharedMesh(nullptr) has just emptied the name, so the unresolved one is put
                // back afterwards.
                if (!mesh) f.sharedMeshName = name;
            },
            [](const MeshFilter& f, nlohmann::json& j) {
                j["sharedMesh"] = f.sharedMesh() ? ComponentContext::RefOf(f.sharedMesh()) : nlohmann::json(f.sharedMeshName);
            })
        .Register("MeshFilter");
}

}  // namespace engine
