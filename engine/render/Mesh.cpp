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

template <class T>
bool ChannelFits(const std::vector<T>& channel, std::size_t vertexCount) {
    return channel.empty() || channel.size() == vertexCount;
}

// Appends a piece's channel to the combined one: the piece's entries when it has one per vertex,
// else the fill. The combined channel is started (filled for the vertices before) only once a
// piece has the channel.
template <class T>
void AppendChannel(std::vector<T>& out, const std::vector<T>& piece, std::size_t before, std::size_t count,
                   const T& fill) {
    const bool has = !piece.empty() && piece.size() == count;
    if (!has && out.empty()) return;
    if (out.empty()) out.assign(before, fill);
    if (has) out.insert(out.end(), piece.begin(), piece.end());
    else out.insert(out.end(), count, fill);
}

}  // namespace

bool Mesh::VertexChannelsValid() const {
    const std::size_t n = vertices.size();
    return ChannelFits(uv, n) && ChannelFits(uv2, n) && ChannelFits(normals, n) && ChannelFits(colors, n) &&
           ChannelFits(tangents, n);
}

void Mesh::CombineMeshes(const std::vector<CombineInstance>& pieces, bool mergeSubMeshes, bool useMatrices) {
    std::vector<Vector3> outVertices;
    std::vector<Vector2> outUv, outUv2;
    std::vector<Vector3> outNormals;
    std::vector<Color> outColors;
    std::vector<std::array<float, 4>> outTangents;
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
        const std::size_t before = outVertices.size(), count = m->vertices.size();
        AppendChannel(outUv, m->uv, before, count, Vector2{});
        AppendChannel(outUv2, m->uv2, before, count, Vector2{});
        AppendChannel(outNormals, m->normals, before, count, Vector3{});
        AppendChannel(outColors, m->colors, before, count, Color::White());
        AppendChannel(outTangents, m->tangents, before, count, std::array<float, 4>{});
        if (useMatrices && !piece.transform.isIdentity()) {
            // Points by the whole placement; directions (normals, tangents) by its axes only.
            for (const Vector3& v : m->vertices) outVertices.push_back(piece.transform.MultiplyPoint(v));
            if (m->normals.size() == count)
                for (std::size_t i = before; i < outNormals.size(); ++i)
                    outNormals[i] = piece.transform.MultiplyVector(outNormals[i]).normalized();
            if (m->tangents.size() == count)
                for (std::size_t i = before; i < outTangents.size(); ++i) {
                    auto& t = outTangents[i];
                    const Vector3 d = piece.transform.MultiplyVector({t[0], t[1], t[2]}).normalized();
                    t = {d.x, d.y, d.z, t[3]};
                }
        } else {
            outVertices.insert(outVertices.end(), m->vertices.begin(), m->vertices.end());
        }
        outBindposes += m->bindposeCount;
        std::vector<std::int32_t>& target = mergeSubMeshes ? outSubMeshes.front() : outSubMeshes.emplace_back();
        target.reserve(target.size() + indices.size());
        for (std::int32_t i : indices) target.push_back(static_cast<std::int32_t>(base + i));
    }
    // A channel started late was filled for the vertices before; one whose later pieces lack it
    // was filled as they came, so every channel ends with one entry per vertex.
    vertices = std::move(outVertices);
    uv = std::move(outUv);
    uv2 = std::move(outUv2);
    normals = std::move(outNormals);
    colors = std::move(outColors);
    tangents = std::move(outTangents);
    subMeshes = std::move(outSubMeshes);
    bindposeCount = static_cast<std::int32_t>(outBindposes);
}

std::shared_ptr<Asset> Mesh::CloneAsset() const {
    auto copy = std::make_shared<Mesh>(GetName());
    copy->vertices = vertices;
    copy->uv = uv;
    copy->uv2 = uv2;
    copy->normals = normals;
    copy->colors = colors;
    copy->tangents = tangents;
    copy->subMeshes = subMeshes;
    copy->bindposeCount = bindposeCount;
    return copy;
}

std::int64_t Mesh::PayloadSize() const {
    std::int64_t n = static_cast<std::int64_t>(vertices.size() * sizeof(Vector3) + normals.size() * sizeof(Vector3) +
                                               (uv.size() + uv2.size()) * sizeof(Vector2) +
                                               colors.size() * sizeof(Color) +
                                               tangents.size() * sizeof(std::array<float, 4>));
    for (const auto& s : subMeshes) n += static_cast<std::int64_t>(s.size() * sizeof(std::int32_t));
    return n;
}

}  // namespace engine
