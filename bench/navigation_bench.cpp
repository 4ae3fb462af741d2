// Path queries on a 64 x 64 grid of unit squares with a wall of missing cells to go around:
// NavMesh::CalculatePath (sampling both ends, the path, the corners into a reused path) against
// the same Detour calls made bare on the same mesh with the same filter and buffers. The goal is
// at most 1.2 times the bare calls.

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshInternal.h"

namespace {

using engine::NavMesh;
using engine::Vector3;
using ovbench::Pair;
using ovbench::Pairs;

constexpr int kSize = 64;
// Start and goal pairs per round; a batch of n runs each pair n times, so n = 8 makes 512 paths.
constexpr int kQueries = 64;

// Both sides take their queries from here, so they answer the same 64 questions on one mesh. The
// buffers are sized once, outside the timed loops, so the bare side allocates nothing of its own
// per query.
struct Fixture {
    std::vector<Vector3> from, to;
    dtNavMeshQuery* query = nullptr;
    dtQueryFilter filter;
    std::vector<dtPolyRef> polys = std::vector<dtPolyRef>(NavMesh::MaxPathPolygons);
    // Three floats, x, y and z, for each corner.
    std::vector<float> straight = std::vector<float>(NavMesh::MaxPathPolygons * 3);
    std::vector<unsigned char> flags = std::vector<unsigned char>(NavMesh::MaxPathPolygons);
    std::vector<dtPolyRef> refs = std::vector<dtPolyRef>(NavMesh::MaxPathPolygons);
    engine::NavMeshPath path;

    Fixture() {
        engine::NavMeshData d;
        // Vertices go row by row along x, so the vertex at (x, z) has index z * 65 + x; the
        // polygons below rely on this order.
        for (int z = 0; z <= kSize; ++z)
            for (int x = 0; x <= kSize; ++x) d.vertices.push_back({static_cast<float>(x), 0, static_cast<float>(z)});
        for (int z = 0; z < kSize; ++z)
            for (int x = 0; x < kSize; ++x) {
                if (x == kSize / 2 && z > 4) continue;  // the wall, open near z 0
                const int a = z * (kSize + 1) + x;
                // The corners run round the square: for x 1, z 2, a is 131 and the indices are
                // 131, 132, 197, 196.
                d.polygons.push_back({{a, a + 1, a + kSize + 2, a + kSize + 1}, 0});
            }
        std::string error;
        if (!NavMesh::Install(d, error)) std::fprintf(stderr, "no mesh: %s\n", error.c_str());
        query = dtAllocNavMeshQuery();
        // The query binds to the installed mesh, so this has to follow Install. The second
        // argument caps the nodes one search may use.
        query->init(engine::navdetail::Mesh(), 2048);
        // A polygon passes when its flags share a bit with the include mask and none with the
        // exclude mask.
        filter.setIncludeFlags(0x7fff);
        filter.setExcludeFlags(0x8000);
        std::mt19937 rng(7);
        // Starts keep x within 0.5 to 31.5 and goals within 33.5 to 63.5, either side of the
        // missing column at 32 to 33, so each route has to pass through the gap where z is below
        // 5.
        std::uniform_real_distribution<float> left(0.5f, kSize / 2 - 0.5f), right(kSize / 2 + 1.5f, kSize - 0.5f),
            any(0.5f, kSize - 0.5f);
        for (int i = 0; i < kQueries; ++i) {
            from.push_back({left(rng), 0, any(rng)});
            to.push_back({right(rng), 0, any(rng)});
        }
    }
};

// Built on the first call; main makes that call before the benchmarks run, which keeps the mesh
// building out of the timings.
Fixture& F() {
    static Fixture f;
    return f;
}

void Bare(int n) {
    Fixture& f = F();
    const float ext[3] = {NavMesh::PathSampleDistance, NavMesh::PathSampleDistance, NavMesh::PathSampleDistance};
    int total = 0;
    for (int r = 0; r < n; ++r)
        for (int i = 0; i < kQueries; ++i) {
            const Vector3& a = f.from[static_cast<std::size_t>(i)];
            const Vector3& b = f.to[static_cast<std::size_t>(i)];
            const float pa[3] = {a.x, a.y, a.z}, pb[3] = {b.x, b.y, b.z};
            dtPolyRef sr = 0, er = 0;
            float sp[3], ep[3];
            // The snapped points and polygon refs feed findPath, whose polygon corridor and count
            // then feed findStraightPath.
            f.query->findNearestPoly(pa, ext, &f.filter, &sr, sp);
            f.query->findNearestPoly(pb, ext, &f.filter, &er, ep);
            int count = 0;
            f.query->findPath(sr, er, sp, ep, &f.filter, f.polys.data(), &count, NavMesh::MaxPathPolygons);
            int corners = 0;
            f.query->findStraightPath(sp, ep, f.polys.data(), count, f.straight.data(), f.flags.data(), f.refs.data(),
                                      &corners, NavMesh::MaxPathPolygons);
            // Summing the corners gives the loop a result that DoNotOptimize can keep alive.
            total += corners;
        }
    benchmark::DoNotOptimize(total);
}

void Ours(int n) {
    Fixture& f = F();
    int total = 0;
    for (int r = 0; r < n; ++r)
        for (int i = 0; i < kQueries; ++i) {
            NavMesh::CalculatePath(f.from[static_cast<std::size_t>(i)], f.to[static_cast<std::size_t>(i)],
                                   NavMesh::AllAreas, f.path);
            total += static_cast<int>(f.path.corners().size());
        }
    benchmark::DoNotOptimize(total);
}

}  // namespace

int main(int argc, char** argv) {
    F();
    Pairs() = {{"CalculatePath, 64 x 64 grid:", "BM_Path_BareDetour", "BM_Path_CalculatePath", Bare, Ours, 8}};
    ovbench::RegisterPairs();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    for (const Pair& p : Pairs()) {
        const double ratio = ovbench::PairedRatio(p, 15);
        std::printf("%-32s %.2fx the bare Detour calls (alternating batches; goal 1.2x or less)\n", p.what, ratio);
        // A pointer to member picks the side, and one further batch of each is timed for the paths
        // per second; the ratio above does not depend on it.
        for (auto side : {&Pair::raw, &Pair::ours}) {
            const auto t0 = ovbench::Clock::now();
            (p.*side)(p.batch);
            const double s = ovbench::SecondsSince(t0);
            std::printf("%-32s %.0f paths/s\n", side == &Pair::raw ? p.rawName : p.oursName, p.batch * kQueries / s);
        }
    }
    return 0;
}
