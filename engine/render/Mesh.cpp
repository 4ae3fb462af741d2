#include "engine/render/Mesh.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/Engine.h"

namespace engine {

namespace {

bool FitsInt32(std::int64_t v) {
    return v >= std::numeric_limits<std::int32_t>::min() && v <= std::numeric_limits<std::int32_t>::max();
}

}  // namespace

void Mesh::CombineMeshes(const std::vector<CombineInstance>& pieces, bool mergeSubMeshes, bool useMatrices) {
    std::vector<Vector3> outVertices;
    std::vector<std::vector<std::int32_t>> outSubMeshes;
    std::int64_t outBindposes = 0;
    if (mergeSubMeshes) outSubMeshes.emplace_back();
    for (const CombineInstance& piece : pieces) {
        const Mesh* m = piece.mesh.get();
        if (!m || piece.subMeshIndex < 0 || piece.subMeshIndex >= m->subMeshCount()) continue;
        const auto base = static_cast<std::int64_t>(outVertices.size());
        // A copy first: the piece may be this mesh.
        const std::vector<std::int32_t> indices = m->subMeshes[static_cast<std::size_t>(piece.subMeshIndex)];
        // The counts are int32 like the pieces': a piece that would take the vertex count, a
        // shifted index or the bind poses past that range is left out, not wrapped.
        const bool fits =
            FitsInt32(base + static_cast<std::int64_t>(m->vertices.size())) &&
            FitsInt32(outBindposes + m->bindposeCount) &&
            std::all_of(indices.begin(), indices.end(), [base](std::int32_t i) { return FitsInt32(base + i); });
        if (!fits) {
            Engine::LogError("Mesh.CombineMeshes: the piece from '" + m->GetName() + "' (sub-mesh " +
                             std::to_string(piece.subMeshIndex) +
                             ") would take the combined mesh past the range of int");
            continue;
        }
        if (useMatrices && !piece.transform.isIdentity()) {
            for (const Vector3& v : m->vertices) outVertices.push_back(piece.transform.MultiplyPoint(v));
        } else {
            outVertices.insert(outVertices.end(), m->vertices.begin(), m->vertices.end());
        }
        outBindposes += m->bindposeCount;
        std::vector<std::int32_t>& target = mergeSubMeshes ? outSubMeshes.front() : outSubMeshes.emplace_back();
        target.reserve(target.size() + indices.size());
        for (std::int32_t i : indices) target.push_back(static_cast<std::int32_t>(base + i));
    }
    vertices = std::move(outVertices);
    subMeshes = std::move(outSubMeshes);
    bindposeCount = static_cast<std::int32_t>(outBindposes);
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
