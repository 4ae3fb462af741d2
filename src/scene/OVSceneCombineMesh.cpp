// CombineMesh: the meshes of the children merged into the object's own at start.

#include <algorithm>

#include "engine/render/MeshFilter.h"
#include "scene/OVSceneScripts.h"

namespace {

// The transform's local-to-world placement as a matrix.
engine::Matrix4x4 LocalToWorld(const engine::Transform& t) {
    engine::Matrix4x4 m;
    m.t = t.TransformPoint({0, 0, 0});
    m.x = t.TransformPoint({1, 0, 0}) - m.t;
    m.y = t.TransformPoint({0, 1, 0}) - m.t;
    m.z = t.TransformPoint({0, 0, 1}) - m.t;
    return m;
}

}  // namespace

void CombineMesh::Start() {
    engine::GameObject* self = GetGameObject();
    auto* ownFilter = self->GetComponent<engine::MeshFilter>();
    auto* ownRenderer = self->GetComponent<engine::MeshRenderer>();
    if (!ownFilter || !ownRenderer) return;
    std::vector<std::shared_ptr<engine::Material>> materials;
    std::vector<engine::CombineInstance> pieces;
    // A child's filter goes with the renderer on its own object; objects with only one of the
    // two are left as they are.
    for (engine::MeshFilter* filter : self->GetComponentsInChildren<engine::MeshFilter>()) {
        engine::GameObject* child = filter->GetGameObject();
        if (child == self) continue;
        auto* renderer = child->GetComponent<engine::MeshRenderer>();
        if (!renderer) continue;
        if (std::shared_ptr<engine::Material> m = renderer->sharedMaterial();
            std::find(materials.begin(), materials.end(), m) == materials.end())
            materials.push_back(std::move(m));
        pieces.push_back({filter->sharedMesh(), 0, LocalToWorld(*child->GetTransform())});
        child->SetActive(false);
    }
    auto combined = std::make_shared<engine::Mesh>(self->GetName() + " Combined");
    combined->CombineMeshes(pieces, true, true);
    ownFilter->SetMesh(combined);
    ownRenderer->SetSharedMaterials(std::move(materials));
    self->SetActive(true);
}
