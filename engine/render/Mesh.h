#pragma once
// A mesh as far as a headless engine needs one: its vertices, its sub-meshes (one triangle index
// list each, one per material slot of the renderer that shows it) and the number of bind poses
// (one per bone of a skinned mesh). CombineMeshes builds one mesh from pieces of others the way
// skinned avatars are assembled: with merging off every piece stays its own sub-mesh.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Vector3.h"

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

    int vertexCount() const { return static_cast<int>(vertices.size()); }
    int subMeshCount() const { return static_cast<int>(subMeshes.size()); }

    // Replaces this mesh's content with the pieces, in order: each piece adds its mesh's vertices
    // and bind poses, and its sub-mesh's indices shifted past the vertices before it. With
    // mergeSubMeshes every piece lands in one sub-mesh, otherwise each is a sub-mesh of its own.
    // With useMatrices each piece's vertices are placed by its matrix. Pieces without a mesh or with a
    // sub-mesh index out of range are left out, and so is (logged) a piece that would take the
    // vertex count, a shifted index or the bind-pose count past the range of int32. Combining into
    // one of its own pieces reads the piece as it was before the call.
    void CombineMeshes(const std::vector<CombineInstance>& pieces, bool mergeSubMeshes = true, bool useMatrices = true);

protected:
    std::shared_ptr<Asset> CloneAsset() const override;
    std::int64_t PayloadSize() const override;
};

}  // namespace engine
