#pragma once
// The walkable-mesh exporter's steps that need no terrain: the cells a brush square covers, the
// paint-texture pixel of a cell, the meshes of the painted samples, their names and their OBJ
// text. The painting itself, the terrain projectors and the export to files work on terrain
// objects, which the engine layer does not have (docs/ARCHITECTURE.md, Art tools).

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/assets/Texture.h"
#include "engine/math/Vector3.h"
#include "engine/render/Mesh.h"
#include "engine/render/Vector2.h"
#include "engine/scene/Component.h"

class TerrainMeshExporter final : public engine::Behaviour {
public:
    static constexpr int LayerTerrain = 24;
    static constexpr const char* TerrainExportDirectory = "Assets/Scene/terrainexport";

    // What the steps read of a terrain: its name, position, size and height-map resolution R
    // (samples per side), and the R × R heights (0 to 1) row by row.
    struct TerrainData {
        std::string name;
        engine::Vector3 position;
        engine::Vector3 size;
        int resolution = 0;
        std::vector<float> heights;
    };
    // Height-map cells [x0, x1) × [y0, y1) (x along the terrain's x, y along its z).
    struct CellRect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
        bool operator==(const CellRect&) const = default;
    };

    float BrushSize = 1;

    // The cells of the square of side brushSize centred on the world point (x, z): its corners'
    // cells ((p - terrain position) / size × R), truncated toward zero and clamped to 0..R; the
    // upper corner's cell is not included.
    static CellRect BrushCells(float x, float z, float brushSize, const TerrainData& terrain);
    // The paint-texture position of a cell along one axis: cell / (R - 1) × axis size / the
    // larger of the x and z sizes × R, truncated.
    static int PaintTexel(int cell, int resolution, float axisSize, float largerSize);

    // "<terrain>_walkablemesh<k>".
    static std::string ChunkName(const std::string& terrain, int k);
    // The OBJ text of a mesh (see MeshGenerate for what the exported ones hold).
    static std::string MeshToObj(const engine::Mesh& mesh);

    class TerrainProjector {
    public:
        static constexpr const char* ProjectorNameSuffix = "_projector";
        static constexpr int MaxVertexCount = 60000;
        static constexpr engine::Color EmptyColor{0, 0, 0, 0};
        static constexpr engine::Color AreaColor{1, 0, 0, 1};

        // Builds one chunk's vertices and triangles.
        class MeshGenerate {
        public:
            struct Vert {
                int x = 0, y = 0;
                engine::Vector3 pos;
                engine::Vector2 uv;
                int index = 0;
            };
            explicit MeshGenerate(int width) : m_Width(width) {}
            void Add(const Vert& v);
            int Count() const { return static_cast<int>(m_listVerts.size()); }
            // The chunk as a mesh: positions, texture coordinates and the triangles (v, a, b) and
            // (v, b, c) for a = (x - 1, y + 1), b = (x, y + 1), c = (x + 1, y) of this chunk.
            std::shared_ptr<engine::Mesh> ToMesh(const std::string& name) const;

        private:
            const Vert* Find(int x, int y) const;
            int m_Width;
            std::unordered_map<std::int64_t, std::size_t> m_Verts;
            std::vector<Vert> m_listVerts;
        };

        // The meshes of the samples whose paint pixel (column j, row i of the paint texture)
        // has red above 0.5, row by row, a new chunk once one holds MaxVertexCount vertices;
        // named ChunkName(terrain, k). None for a resolution below 2 or heights of another count.
        static std::vector<std::shared_ptr<engine::Mesh>> BuildMeshes(const TerrainData& terrain,
                                                                      const engine::Texture& paint);
    };

    static void RegisterComponentType();
};
