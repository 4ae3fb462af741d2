#include "engine/render/Mesh.h"

namespace engine {

void Mesh::CombineMeshes(const std::vector<CombineInstance>& pieces, bool mergeSubMeshes, bool /*useMatrices*/) {
    std::vector<Vector3> outVertices;
    std::vector<std::vector<std::int32_t>> outSubMeshes;
    std::int32_t outBindposes = 0;
    if (mergeSubMeshes) outSubMeshes.emplace_back();
    for (const CombineInstance& piece : pieces) {
        const Mesh* m = piece.mesh.get();
        if (!m || piece.subMeshIndex < 0 || piece.subMeshIndex >= m->subMeshCount()) continue;
        const auto base = static_cast<std::int32_t>(outVertices.size());
        // A copy first: the piece may be this mesh.
        const std::vector<std::int32_t> indices = m->subMeshes[static_cast<std::size_t>(piece.subMeshIndex)];
        outVertices.insert(outVertices.end(), m->vertices.begin(), m->vertices.end());
        outBindposes += m->bindposeCount;
        std::vector<std::int32_t>& target = mergeSubMeshes ? outSubMeshes.front() : outSubMeshes.emplace_back();
        target.reserve(target.size() + indices.size());
        for (std::int32_t i : indices) target.push_back(base + i);
    }
    vertices = std::move(outVertices);
    subMeshes = std::move(outSubMeshes);
    bindposeCount = outBindposes;
}

std::shared_ptr<Asset> Mesh::CloneAsset() const {
    auto copy = std::make_shared<Mesh>(GetName());
    copy->vertices = vertices;
    copy->subMeshes = subMeshes;
    copy->bindposeCount = bindposeCount;
    return copy;
}

std::int64_t Mesh::PayloadSize() const {
    std::int64_t n = static_cast<std::int64_t>(vertices.size() * sizeof(Vector3));
    for (const auto& s : subMeshes) n += static_cast<std::int64_t>(s.size() * sizeof(std::int32_t));
    return n;
}

}  // namespace engine
