#pragma once
// A mesh as far as a headless engine needs one: its vertices, its sub-meshes (one triangle index
// list each, one per material slot of the renderer that shows it), the number of bind poses
// (one per bone of a skinned mesh) and the per-vertex channels: two texture-coordinate sets,
// normals, colours and tangents. A channel is either empty (the mesh has none) or holds one entry
// per vertex; bundles refuse any other length, and VertexChannelsValid checks a mesh filled by
// hand. CombineMeshes builds one mesh from pieces of others the way skinned avatars are
// assembled: with merging off every piece stays its own sub-mesh.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"
#include "engine/render/Color.h"
#include "engine/render/Vector2.h"

namespace engine {

class Mesh;

// One piece of a combine: a sub-mesh of a mesh, placed by a matrix (its object's
// local-to-world placement when pieces of a scene are merged).
struct CombineInstance {
    std::shared_ptr<Mesh> mesh;
    int subMeshIndex = 0;
    Matrix4x4 transform;
};

class Mesh final : public Asset {
public:
    explicit Mesh(std::string name = {}) : Asset(std::move(name)) {}

    std::vector<Vector3> vertices;
    // Triangle index lists into vertices, one per sub-mesh.
    std::vector<std::vector<std::int32_t>> subMeshes;
    std::int32_t bindposeCount = 0;
    // The first and second texture-coordinate sets (the second is the light-map set).
    std::vector<Vector2> uv;
    std::vector<Vector2> uv2;
    std::vector<Vector3> normals;
    std::vector<Color> colors;
    // x, y, z the direction, w (+1 or -1) the handedness of the binormal.
    std::vector<std::array<float, 4>> tangents;

    // True when every channel is empty or holds one entry per vertex.
    bool VertexChannelsValid() const;

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int subMeshCount() const { return static_cast<int>(subMeshes.size()); }

    // Replaces this mesh's content with the pieces, in order: each piece adds its mesh's vertices
    // (with their channels: a channel some piece has is in the result, the vertices of pieces
    // without it getting zeros, white for colours) and bind poses, and its sub-mesh's indices shifted past the vertices before it. With
    // mergeSubMeshes every piece lands in one sub-mesh, otherwise each is a sub-mesh of its own.
    // With useMatrices each piece's vertices are placed by its matrix (normals and tangents turned
    // by its axes and normalised). Pieces without a mesh or with a
    // sub-mesh index out of range are left out, and so is (logged) a piece that would take the
    // vertex count, a shifted index or the bind-pose count past the range of int32. Combining into
    // one of its own pieces reads the piece as it was before the call.
    void CombineMeshes(const std::vector<CombineInstance>& pieces, bool mergeSubMeshes = true, bool useMatrices = true);

protected:
    std::shared_ptr<Asset> CloneAsset() const override;
    std::int64_t PayloadSize() const override;
};

}  // namespace engine
