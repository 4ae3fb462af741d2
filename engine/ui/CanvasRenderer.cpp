/*
 * Stores the mesh, materials and texture a canvas would use for one object. Both SetMesh overloads
 * and Clear replace the geometry and raise one shared counter, which the material setters leave
 * alone.
 */
#include "engine/ui/CanvasRenderer.h"

#include "engine/render/Mesh.h"
#include "engine/scene/GameObject.h"

namespace engine {

CanvasRenderer* CanvasRenderer::Of(GameObject* go) {
    if (!go || !go->IsAlive()) return nullptr;
    if (CanvasRenderer* cr = go->GetComponent<CanvasRenderer>()) return cr;
    return go->AddComponent<CanvasRenderer>();
}

void CanvasRenderer::SetMesh(const VertexHelper& vh) {
    m_Vertices = vh.vertices();
    m_Indices = vh.indices();
    ++m_MeshSets;
}

void CanvasRenderer::SetMesh(const Mesh& mesh) {
    m_Vertices.clear();
    m_Vertices.reserve(mesh.vertices.size());
    for (const Vector3& p : mesh.vertices) {
        UIVertex v;
        v.position = p;
        m_Vertices.push_back(v);
    }
    m_Indices.clear();
    // A mesh without sub-meshes keeps its vertices but gets an empty index list.
    if (!mesh.subMeshes.empty()) m_Indices.assign(mesh.subMeshes[0].begin(), mesh.subMeshes[0].end());
    ++m_MeshSets;
}

// Colour, cull flag and depth keep their values.
void CanvasRenderer::Clear() {
    m_Vertices.clear();
    m_Indices.clear();
    m_Materials.clear();
    m_Texture.reset();
    ++m_MeshSets;
}

void CanvasRenderer::SetMaterialCount(int count) {
    // Negative counts become 0, because casting one to size_t would ask for a huge vector.
    m_Materials.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
}

std::shared_ptr<Material> CanvasRenderer::GetMaterial(int index) const {
    return index >= 0 && index < materialCount() ? m_Materials[static_cast<std::size_t>(index)] : nullptr;
}

void CanvasRenderer::SetMaterial(std::shared_ptr<Material> material, int index) {
    if (index < 0) return;
    // Setting index 2 on an empty list makes three slots, the first two null.
    if (index >= materialCount()) m_Materials.resize(static_cast<std::size_t>(index) + 1);
    m_Materials[static_cast<std::size_t>(index)] = std::move(material);
}

void CanvasRenderer::SetMaterial(std::shared_ptr<Material> material, std::shared_ptr<Texture> texture) {
    // Drops the other slots, so the count is 1 afterwards even for a null material.
    m_Materials.assign(1, std::move(material));
    m_Texture = std::move(texture);
}

}  // namespace engine
