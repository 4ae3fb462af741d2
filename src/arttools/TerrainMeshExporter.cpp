/*
 * Turns the painted samples of a height map into meshes and OBJ text. BuildMeshes scans the
 * samples row by row and adds each painted one as a vertex to a MeshGenerate, which works out the
 * triangles in ToMesh when the chunk is full or the scan ends. A chunk holds its vertices in a
 * list plus a map from grid cell to list position, through which neighbours are found. BrushCells
 * and PaintTexel are separate conversions that keep no state.
 */
#include "arttools/TerrainMeshExporter.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/text/NumberFormat.h"
#include "engine/ui/FieldJson.h"

namespace {

// Truncation toward zero, defined for any value: NaN reads 0, far values saturate.
int TruncInt(double v) {
    // NaN fails both comparisons below and would reach the cast, which is undefined for it, so it
    // is caught first.
    if (!(v == v)) return 0;
    if (v >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (v <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

int Cell(float p, float origin, float size, int resolution) {
    if (!(size != 0)) return 0;
    // Position 12 on a terrain from 10 with size 100 and resolution 513 gives 2 / 100 × 513 =
    // 10.26, cell 10.
    const int c = TruncInt((static_cast<double>(p) - origin) / size * resolution);
    // The upper bound is the resolution itself, one past the last cell, because the result also
    // serves as an excluded end.
    return std::clamp(c, 0, resolution);
}

std::string Num(float v) { return engine::NumberFormat::Format(v, ""); }

}  // namespace

TerrainMeshExporter::CellRect TerrainMeshExporter::BrushCells(float x, float z, float brushSize,
                                                              const TerrainData& terrain) {
    // A brush of 4 at x = 50, on a terrain from 0 with size and resolution 100, covers cells 48 up
    // to but not including 52.
    const float half = brushSize / 2;
    const int r = terrain.resolution;
    return {Cell(x - half, terrain.position.x, terrain.size.x, r), Cell(z - half, terrain.position.z, terrain.size.z, r),
            Cell(x + half, terrain.position.x, terrain.size.x, r), Cell(z + half, terrain.position.z, terrain.size.z, r)};
}

int TerrainMeshExporter::PaintTexel(int cell, int resolution, float axisSize, float largerSize) {
    // A resolution of 1 would make the divisor below 0.
    if (resolution < 2 || !(largerSize != 0)) return 0;
    // The shorter axis uses only its share of the texture: cell 256 of 513 on an axis of 50 beside
    // one of 100 gives 0.5 × 0.5 × 513 = 128.25, so 128.
    return TruncInt(static_cast<double>(cell) / (resolution - 1) * axisSize / largerSize * resolution);
}

std::string TerrainMeshExporter::ChunkName(const std::string& terrain, int k) {
    return terrain + "_walkablemesh" + std::to_string(k);
}

std::string TerrainMeshExporter::MeshToObj(const engine::Mesh& mesh) {
    std::string out = "g " + mesh.GetName() + "\n";
    for (const engine::Vector3& v : mesh.vertices) out += "v " + Num(v.x) + " " + Num(v.y) + " " + Num(v.z) + "\n";
    for (const engine::Vector3& n : mesh.normals) out += "vn " + Num(n.x) + " " + Num(n.y) + " " + Num(n.z) + "\n";
    for (const engine::Vector2& t : mesh.uv) out += "vt " + Num(t.x) + " " + Num(t.y) + "\n";
    for (const std::vector<std::int32_t>& sub : mesh.subMeshes)
        for (std::size_t i = 0; i + 2 < sub.size(); i += 3) {
            out += "f";
            for (std::size_t k = 0; k < 3; ++k) {
                // OBJ counts from 1, so the triangle 0, 1, 2 becomes "f 1/1/1 2/2/2 3/3/3". The
                // 64-bit cast keeps the addition from overflowing.
                const std::string n = std::to_string(static_cast<std::int64_t>(sub[i + k]) + 1);
                out += " " + n + "/" + n + "/" + n;
            }
            out += "\n";
        }
    return out;
}

// The index and the map entry are both taken before the push, so they name the slot the vertex is
// about to fill. The key is computed in 64 bits, as x + y × width can exceed an int.
void TerrainMeshExporter::TerrainProjector::MeshGenerate::Add(const Vert& v) {
    Vert added = v;
    added.index = Count();
    m_Verts[static_cast<std::int64_t>(v.x) + static_cast<std::int64_t>(v.y) * m_Width] = m_listVerts.size();
    m_listVerts.push_back(added);
}

// The range test is needed because keys wrap: at width 10 the cell (-1, 1) would have key 9, that
// of (9, 0). The returned pointer goes into the vertex list and is good only until the next Add.
const TerrainMeshExporter::TerrainProjector::MeshGenerate::Vert*
TerrainMeshExporter::TerrainProjector::MeshGenerate::Find(int x, int y) const {
    // Cells outside the grid do not exist: no triangle joins the two ends of a row.
    if (x < 0 || x >= m_Width || y < 0 || y >= m_Width) return nullptr;
    auto it = m_Verts.find(static_cast<std::int64_t>(x) + static_cast<std::int64_t>(y) * m_Width);
    return it == m_Verts.end() ? nullptr : &m_listVerts[it->second];
}

std::shared_ptr<engine::Mesh> TerrainMeshExporter::TerrainProjector::MeshGenerate::ToMesh(const std::string& name) const {
    auto mesh = std::make_shared<engine::Mesh>(name);
    mesh->vertices.reserve(m_listVerts.size());
    mesh->uv.reserve(m_listVerts.size());
    std::vector<std::int32_t> triangles;
    for (const Vert& v : m_listVerts) {
        mesh->vertices.push_back(v.pos);
        mesh->uv.push_back(v.uv);
        const Vert* a = Find(v.x - 1, v.y + 1);
        const Vert* b = Find(v.x, v.y + 1);
        const Vert* c = Find(v.x + 1, v.y);
        // Each grid square is split along one diagonal, and its two lower corners supply one half
        // each. For a fully painted 2 × 2 grid, vertex 0 gives (0, 2, 1) and vertex 1 gives (1, 2,
        // 3). If a neighbour is not painted, that triangle is left out.
        if (a && b) triangles.insert(triangles.end(), {v.index, a->index, b->index});
        if (b && c) triangles.insert(triangles.end(), {v.index, b->index, c->index});
    }
    mesh->subMeshes.push_back(std::move(triangles));
    return mesh;
}

std::vector<std::shared_ptr<engine::Mesh>> TerrainMeshExporter::TerrainProjector::BuildMeshes(
    const TerrainData& terrain, const engine::Texture& paint) {
    std::vector<std::shared_ptr<engine::Mesh>> meshes;
    const int r = terrain.resolution;
    // Guards the division by step, which would be 0 at resolution 1, and the height lookup, which
    // trusts the count.
    if (r < 2 || terrain.heights.size() != static_cast<std::size_t>(r) * static_cast<std::size_t>(r)) return meshes;
    const float step = static_cast<float>(r - 1);
    MeshGenerate chunk(r);
    for (int i = 0; i < r; ++i)
        for (int j = 0; j < r; ++j) {
            if (!(paint.GetPixel(j, i).r > 0.5f)) continue;
            // Tested before adding, so a chunk stops at exactly MaxVertexCount and the next
            // painted sample opens a new one, whose indices start at 0 again. The number of
            // finished meshes serves as the name's k.
            if (chunk.Count() >= MaxVertexCount) {
                meshes.push_back(chunk.ToMesh(ChunkName(terrain.name, static_cast<int>(meshes.size()))));
                chunk = MeshGenerate(r);
            }
            MeshGenerate::Vert v;
            v.x = j;
            v.y = i;
            const float h = terrain.heights[static_cast<std::size_t>(i) * static_cast<std::size_t>(r) + static_cast<std::size_t>(j)];
            // Dividing by R - 1 puts the last sample on the far edge: at R = 513 and size 100,
            // column 256 lies at 256 × 100 / 512 = 50.
            v.pos = terrain.position + engine::Vector3{static_cast<float>(j) * terrain.size.x / step, h * terrain.size.y,
                                                       static_cast<float>(i) * terrain.size.z / step};
            v.uv = {static_cast<float>(j) / step, static_cast<float>(i) / step};
            chunk.Add(v);
        }
    // The last chunk is usually not full; with nothing painted it is empty and no mesh is made.
    if (chunk.Count() > 0) meshes.push_back(chunk.ToMesh(ChunkName(terrain.name, static_cast<int>(meshes.size()))));
    return meshes;
}

void TerrainMeshExporter::RegisterComponentType() {
    engine::fieldjson::FieldTable<TerrainMeshExporter>()
        .Enabled()
        .Member("BrushSize", &TerrainMeshExporter::BrushSize)
        .Register("TerrainMeshExporter");
}
