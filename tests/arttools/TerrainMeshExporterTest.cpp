// The walkable-mesh exporter's terrain-free steps: the brush's cells at the terrain's edges, the
// paint texel, the meshes of painted samples (the triangles of a small grid by hand, and 60,001
// samples in two numbered meshes with no triangle across them), and the OBJ text of a quad.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "arttools/TerrainMeshExporter.h"
#include "engine/render/Mesh.h"

namespace {

using Exporter = TerrainMeshExporter;
using Cells = Exporter::CellRect;

Exporter::TerrainData Terrain(int resolution, engine::Vector3 position = {}, engine::Vector3 size = {64, 10, 64}) {
    Exporter::TerrainData t;
    t.name = "isle";
    t.position = position;
    t.size = size;
    t.resolution = resolution;
    t.heights.assign(static_cast<std::size_t>(resolution) * static_cast<std::size_t>(resolution), 0.0f);
    return t;
}

// A paint texture of the terrain's resolution, painted where paint(x, y) says.
template <class F>
std::shared_ptr<engine::Texture> PaintTexture(int r, F paint) {
    auto t = std::make_shared<engine::Texture>("paint", r, r);
    t->pixels.assign(static_cast<std::size_t>(r) * static_cast<std::size_t>(r) * 4, 0);
    for (int y = 0; y < r; ++y)
        for (int x = 0; x < r; ++x)
            if (paint(x, y)) t->SetPixel(x, y, Exporter::TerrainProjector::AreaColor);
    return t;
}

TEST(TerrainMeshExporter, TheBrushSquareIsClampedToTheTerrainsCells) {
    // 64 units over 64 cells: a cell is one unit; the terrain starts at (100, 0, -50).
    const auto t = Terrain(64, {100, 0, -50});
    struct Case {
        const char* what;
        float x, z, size;
        Cells cells;
    };
    const std::vector<Case> cases = {
        {"inside", 110.5f, -39.5f, 3, {9, 9, 12, 12}},
        {"lower corner past the edge", 101, -49, 4, {0, 0, 3, 3}},    // -1 clamped to 0
        {"truncated toward zero", 100.25f, -49.25f, 1, {0, 0, 0, 1}},  // 0.75 → 0, 1.25 → 1
        {"upper corner past the edge", 163, -12, 4, {61, 36, 64, 40}},  // 65 clamped to 64
        {"all outside", 300, 300, 2, {64, 64, 64, 64}},
    };
    for (const Case& c : cases) EXPECT_EQ(Exporter::BrushCells(c.x, c.z, c.size, t), c.cells) << c.what;
    // A terrain twice as long in z: cells are two units there.
    EXPECT_EQ(Exporter::BrushCells(10, 10, 4, Terrain(64, {}, {64, 10, 128})), (Cells{8, 4, 12, 6}));
    // Texels: cell / (R - 1) × axis / larger × R, truncated.
    EXPECT_EQ(Exporter::PaintTexel(10, 64, 64, 64), 10);  // 10.16
    EXPECT_EQ(Exporter::PaintTexel(10, 64, 32, 64), 5);   // 5.08
    EXPECT_EQ(Exporter::PaintTexel(63, 64, 64, 64), 64);
    EXPECT_EQ(Exporter::PaintTexel(5, 1, 64, 64), 0);  // one sample has no spacing
}

TEST(TerrainMeshExporter, PaintedSamplesBecomeVerticesAndTrianglesOfTheirChunk) {
    // 3 × 3 samples, all painted but (2, 0).
    auto t = Terrain(3, {1, 2, 3}, {4, 10, 8});
    t.heights[4] = 0.5f;  // row 1, column 1
    const auto meshes =
        Exporter::TerrainProjector::BuildMeshes(t, *PaintTexture(3, [](int x, int y) { return !(x == 2 && y == 0); }));
    ASSERT_EQ(meshes.size(), 1u);
    const engine::Mesh& m = *meshes[0];
    EXPECT_EQ(m.GetName(), "isle_walkablemesh0");
    ASSERT_EQ(m.vertexCount(), 8);
    // Row by row: (0,0) (1,0) | (0,1) (1,1) (2,1) | (0,2) (1,2) (2,2).
    EXPECT_EQ(m.vertices[3], (engine::Vector3{3, 7, 7}));
    EXPECT_EQ(m.uv[3], (engine::Vector2{0.5f, 0.5f}));
    EXPECT_EQ(m.vertices[7], (engine::Vector3{5, 2, 11}));
    EXPECT_EQ(m.uv[7], (engine::Vector2{1, 1}));
    ASSERT_EQ(m.subMeshCount(), 1);
    EXPECT_EQ(m.subMeshes[0], (std::vector<std::int32_t>{0, 2, 1, 1, 2, 3, 2, 5, 3, 3, 5, 6, 3, 6, 4, 4, 6, 7}));
    EXPECT_TRUE(m.normals.empty());
    // Nothing painted, or a grid of one sample, gives no mesh.
    EXPECT_TRUE(Exporter::TerrainProjector::BuildMeshes(t, *PaintTexture(3, [](int, int) { return false; })).empty());
    EXPECT_TRUE(Exporter::TerrainProjector::BuildMeshes(Terrain(1), *PaintTexture(1, [](int, int) { return true; })).empty());
}

TEST(TerrainMeshExporter, MoreThanSixtyThousandSamplesMakeNumberedMeshesWithNoTriangleAcrossThem) {
    // 245 × 245 samples with the last 24 of the last row unpainted: 60,001 samples. The first
    // mesh takes rows 0 to 243 and 220 samples of row 244; the second the sample (220, 244).
    constexpr int r = 245;
    const auto meshes = Exporter::TerrainProjector::BuildMeshes(
        Terrain(r), *PaintTexture(r, [](int x, int y) { return y < r - 1 || x <= 220; }));
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0]->GetName(), "isle_walkablemesh0");
    EXPECT_EQ(meshes[1]->GetName(), "isle_walkablemesh1");
    EXPECT_EQ(meshes[0]->vertexCount(), 60000);
    EXPECT_EQ(meshes[1]->vertexCount(), 1);
    EXPECT_TRUE(meshes[1]->subMeshes[0].empty());
    // Rows 0 to 242: 244 + 244 triangles each; row 243 reaches 220 samples of row 244 in this
    // mesh: 219 + 220 triangles, none to the sample in the other mesh.
    EXPECT_EQ(meshes[0]->subMeshes[0].size(), static_cast<std::size_t>(3 * (243 * 488 + 219 + 220)));
    for (std::int32_t i : meshes[0]->subMeshes[0]) ASSERT_LT(i, 60000);
}

TEST(TerrainMeshExporter, TheObjTextOfAQuad) {
    engine::Mesh quad("isle_walkablemesh0");
    quad.vertices = {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 0.1f, -2.25f}, {0, 1e-5f, -2.25f}};
    quad.normals = {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    quad.uv = {{0, 0}, {1, 0}, {1, 1}, {0, 0.333333343f}};
    quad.subMeshes = {{0, 2, 1}, {0, 3, 2}};
    EXPECT_EQ(Exporter::MeshToObj(quad),
              "g isle_walkablemesh0\n"
              "v 0 0 0\n"
              "v 1.5 0 0\n"
              "v 1.5 0.1 -2.25\n"
              "v 0 1E-05 -2.25\n"
              "vn 0 1 0\n"
              "vn 0 1 0\n"
              "vn 0 1 0\n"
              "vn 0 1 0\n"
              "vt 0 0\n"
              "vt 1 0\n"
              "vt 1 1\n"
              "vt 0 0.33333334\n"
              "f 1/1/1 3/3/3 2/2/2\n"
              "f 1/1/1 4/4/4 3/3/3\n");
}

}  // namespace
