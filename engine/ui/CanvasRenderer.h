#pragma once
// What a canvas would draw for one UI object: the mesh its graphic (or a light renderer such as
// a pop text) last handed over, a colour multiplied into it, its materials and texture. Nothing
// is drawn; the state is what a draw would use, and the counters say how often it was handed
// over, so callers can tell a colour change from a mesh rebuild.

#include <memory>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/assets/Texture.h"
#include "engine/render/Color.h"
#include "engine/scene/Component.h"
#include "engine/ui/VertexHelper.h"

namespace engine {

class Mesh;

class CanvasRenderer final : public Component {
public:
    CanvasRenderer() = default;

    // The object's canvas renderer, added when missing; null for null or a destroyed object.
    static CanvasRenderer* Of(GameObject* go);

    // Takes the builder's vertices and triangles.
    void SetMesh(const VertexHelper& vh);
    // Takes a mesh's positions and its first sub-mesh (white, no texture coordinates).
    void SetMesh(const Mesh& mesh);
    // The mesh, materials and texture go.
    void Clear();

    const std::vector<UIVertex>& vertices() const { return m_Vertices; }
    const std::vector<int>& indices() const { return m_Indices; }
    int vertexCount() const { return static_cast<int>(m_Vertices.size()); }
    // How many times a mesh was handed over (Clear counts too).
    int meshSetCount() const { return m_MeshSets; }

    Color GetColor() const { return m_Color; }
    void SetColor(const Color& c) { m_Color = c; }
    float GetAlpha() const { return m_Color.a; }
    void SetAlpha(float a) { m_Color.a = a; }

    int materialCount() const { return static_cast<int>(m_Materials.size()); }
    void SetMaterialCount(int count);
    std::shared_ptr<Material> GetMaterial(int index = 0) const;
    // The slot grows to hold the index.
    void SetMaterial(std::shared_ptr<Material> material, int index = 0);
    // One material and the texture it shows.
    void SetMaterial(std::shared_ptr<Material> material, std::shared_ptr<Texture> texture);
    const std::shared_ptr<Texture>& texture() const { return m_Texture; }
    void SetTexture(std::shared_ptr<Texture> texture) { m_Texture = std::move(texture); }

    bool cull = false;
    // The order of this renderer among all drawn on its canvas; -1 until drawn.
    int absoluteDepth() const { return m_Depth; }
    void SetAbsoluteDepth(int depth) { m_Depth = depth; }

private:
    std::vector<UIVertex> m_Vertices;
    std::vector<int> m_Indices;
    int m_MeshSets = 0;
    Color m_Color = Color::White();
    std::vector<std::shared_ptr<Material>> m_Materials;
    std::shared_ptr<Texture> m_Texture;
    int m_Depth = -1;
};

}  // namespace engine
