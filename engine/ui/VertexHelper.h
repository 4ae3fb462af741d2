#pragma once
// The vertices a UI graphic hands to its canvas renderer, and the builder graphics and mesh
// effects fill them with.
//
// A UIVertex is a position in the graphic's local space, an 8-bit colour, one texture coordinate,
// a normal and a tangent. VertexHelper collects vertices and triangles: a quad added as four
// vertices 0, 1, 2, 3 is the triangles (0, 1, 2) and (2, 3, 0). The triangle stream is the same
// geometry with every triangle's three vertices written out (six per quad); mesh effects read it,
// change or grow it and write it back, after which every three vertices are one triangle.
//
// IMeshModifier is what a component beside a graphic implements to change the graphic's mesh
// after the graphic built it; the modifiers of an object run in component order.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/render/Color.h"
#include "engine/render/Vector2.h"

namespace engine {

class Mesh;

struct Color32 {
    std::uint8_t r = 255, g = 255, b = 255, a = 255;
    bool operator==(const Color32&) const = default;
    // Each channel clamped to 0..1 and rounded to the nearest of 0..255.
    static Color32 From(const Color& c);
    Color ToColor() const;
};

struct UIVertex {
    Vector3 position;
    Color32 color;
    Vector2 uv0;
    Vector3 normal{0, 0, -1};
    std::array<float, 4> tangent{1, 0, 0, -1};

    bool operator==(const UIVertex&) const = default;
};

class VertexHelper {
public:
    void Clear();
    int currentVertCount() const { return static_cast<int>(m_Vertices.size()); }
    int currentIndexCount() const { return static_cast<int>(m_Indices.size()); }

    // Reads or replaces vertex i (nothing out of range).
    void PopulateUIVertex(UIVertex& vertex, int i) const;
    void SetUIVertex(const UIVertex& vertex, int i);

    void AddVert(const UIVertex& vertex) { m_Vertices.push_back(vertex); }
    void AddVert(const Vector3& position, const Color32& color, const Vector2& uv0);
    void AddTriangle(int a, int b, int c);
    // Four vertices in order, as two triangles (0, 1, 2) and (2, 3, 0).
    void AddUIVertexQuad(const UIVertex quad[4]);
    // Replaces the content: every three vertices of the stream are one triangle.
    void AddUIVertexTriangleStream(const std::vector<UIVertex>& stream);
    // The triangles written out, three vertices each, in index order.
    void GetUIVertexStream(std::vector<UIVertex>& stream) const;

    const std::vector<UIVertex>& vertices() const { return m_Vertices; }
    const std::vector<int>& indices() const { return m_Indices; }

    // The mesh takes the positions and one sub-mesh of the triangles.
    void FillMesh(Mesh& mesh) const;

private:
    std::vector<UIVertex> m_Vertices;
    std::vector<int> m_Indices;
};

class IMeshModifier {
public:
    virtual ~IMeshModifier() = default;
    virtual void ModifyMesh(VertexHelper& vh) = 0;
};

}  // namespace engine
