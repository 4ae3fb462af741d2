/*
 * Builds the vertex and index lists of a UI graphic and converts its colours between floats and
 * bytes. Indexed geometry goes in through the Add calls. A mesh effect can take it out as a flat
 * triangle stream and put it back, which replaces both lists with unshared vertices. FillMesh then
 * copies the result into a Mesh.
 */
#include "engine/ui/VertexHelper.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Mesh.h"

namespace engine {

namespace {
// Clamping comes first so that the rounded product fits a byte; 0.5 gives 127.5, which lround
// takes to 128.
std::uint8_t Channel(float v) { return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }
}  // namespace

Color32 Color32::From(const Color& c) { return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)}; }

Color Color32::ToColor() const {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f,
            static_cast<float>(a) / 255.0f};
}

void VertexHelper::Clear() {
    m_Vertices.clear();
    m_Indices.clear();
}

void VertexHelper::PopulateUIVertex(UIVertex& vertex, int i) const {
    // Out of range, the caller's vertex keeps the values it came with.
    if (i >= 0 && i < currentVertCount()) vertex = m_Vertices[static_cast<std::size_t>(i)];
}

void VertexHelper::SetUIVertex(const UIVertex& vertex, int i) {
    if (i >= 0 && i < currentVertCount()) m_Vertices[static_cast<std::size_t>(i)] = vertex;
}

void VertexHelper::AddVert(const Vector3& position, const Color32& color, const Vector2& uv0) {
    // Normal and tangent keep the defaults of UIVertex.
    UIVertex v;
    v.position = position;
    v.color = color;
    v.uv0 = uv0;
    m_Vertices.push_back(v);
}

void VertexHelper::AddTriangle(int a, int b, int c) {
    m_Indices.push_back(a);
    m_Indices.push_back(b);
    m_Indices.push_back(c);
}

void VertexHelper::AddUIVertexQuad(const UIVertex quad[4]) {
    // Taken before the vertices go in, as the triangles count from it: with 4 vertices present
    // they are (4, 5, 6) and (6, 7, 4).
    const int start = currentVertCount();
    for (int i = 0; i < 4; ++i) m_Vertices.push_back(quad[i]);
    AddTriangle(start, start + 1, start + 2);
    AddTriangle(start + 2, start + 3, start);
}

void VertexHelper::AddUIVertexTriangleStream(const std::vector<UIVertex>& stream) {
    Clear();
    // An incomplete last triangle is dropped: 7 vertices leave 6.
    const std::size_t whole = stream.size() - stream.size() % 3;
    m_Vertices.assign(stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(whole));
    m_Indices.reserve(whole);
    for (std::size_t i = 0; i < whole; ++i) m_Indices.push_back(static_cast<int>(i));
}

void VertexHelper::GetUIVertexStream(std::vector<UIVertex>& stream) const {
    stream.clear();
    stream.reserve(m_Indices.size());
    for (int i : m_Indices)
        if (i >= 0 && i < currentVertCount()) stream.push_back(m_Vertices[static_cast<std::size_t>(i)]);
}

void VertexHelper::FillMesh(Mesh& mesh) const {
    mesh.vertices.clear();
    mesh.vertices.reserve(m_Vertices.size());
    for (const UIVertex& v : m_Vertices) mesh.vertices.push_back(v.position);
    mesh.subMeshes.assign(1, std::vector<std::int32_t>(m_Indices.begin(), m_Indices.end()));
}

}  // namespace engine
