// A crowded town, frame by frame, against Detour's own crowd moving the same agents:
//   - the client booted headless into its main loop on a town of 64 x 64 units (a floor map of
//     0.5-unit cells and a navigation mesh of the streets' polygons, both from bundles written
//     here, with sixteen blocks of houses to walk around), the local player standing, and N NPCs
//     with a model of bones and a Follow effect bound to the body that keep walking to random reachable
//     points: every actor asks the scripts' "CS_FindPath" for its next point every 90 frames,
//     the requests spread evenly over the frames;
//   - the peer: a dtCrowd on the same Detour mesh with N agents of the same radius and speed,
//     given the same points on the same schedule, with and without obstacle avoidance.
// For N = 50, 200 and 800 it prints the time per frame of each side, the world's cost per
// actor-frame (the frame less that of the town with the local player alone, over N), the growth
// of that cost from 50 to 800, and the heap allocations per frame of walking actors between
// path requests and of idle actors (counted by replacing the global operator new).
//
// The benchmark pins itself to one core (OV_BENCH_CPU, default the core it starts on). Both
// sides run in alternating rounds, and the sizes take turns in repetitions, so that a busy machine
// slows alike what is compared; the growth is the median of the repetitions' own. A second growth
// compares the fastest rounds of each size (less the fastest of the town alone): the machine only
// adds time to a round, so that figure moves least from run to run. Arguments:
//   --actors 50,200,800   the crowd sizes
//   --frames 3000         measured frames per side at the largest size (in rounds of 150), over all
//                         repetitions; a size of n actors runs largest / n times as many
//   --repeat 5            the repetitions of the sizes in turn
//   --no-peer             the world alone (for profiling it)
//   --grid                the town's mesh as unit squares instead of its streets' polygons

#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/OVGame.h"
#include "effects/OVEffectManager.h"
#include "effects/OVEffectComponents.h"
#include "engine/animation/AnimationComponentTypes.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "voxel/OVVoxelMono.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Engine.h"
#include "engine/navigation/NavMesh.h"
#include "engine/navigation/NavMeshInternal.h"
#include "lualib/LuaApi.h"
#include "script/OVLuaScripteManager.h"
#include "scene/OVSceneManager.h"
#include "tests/support/ClientHarness.h"
#include "voxel/OVVoxelFloorMapData.h"
#include "voxel/OVVoxelManager.h"

// ---- counting allocator ---------------------------------------------------------------------

namespace {
std::atomic<long long> g_Allocations{0};
}

// The replaced operator delete frees what the replaced operator new took from malloc.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    g_Allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
using engine::Vector3;

constexpr float kDt = 1.0f / 30.0f;
constexpr int kSide = 64;            // units
constexpr int kCells = kSide * 2;    // floor-map cells of 0.5 units
constexpr int kRepathFrames = 90;    // frames between two requests of one actor
constexpr int kTargets = 4096;       // the pool of reachable points
constexpr int kRound = 150;          // frames a side runs before the other
constexpr float kSpeed = 3.0f;
constexpr float kRadius = 0.4f;
constexpr std::uint32_t kFirstNpc = 1000;

// Sixteen blocks of 4 x 4 units, one in every 16 x 16 quarter.
bool InHouse(int x, int z) { return x % 16 >= 6 && x % 16 < 10 && z % 16 >= 6 && z % 16 < 10; }

// The streets as convex polygons between the houses' walls: the walkable ground cut along the
// lines of the walls, every edge shared whole with its neighbour (128 polygons). With --grid, unit
// squares instead (3,840 polygons), where every path search walks some hundred polygons.
bool g_Grid = false;

std::vector<int> TownCuts() {
    std::vector<int> cuts;
    if (g_Grid) {
        for (int x = 0; x <= kSide; ++x) cuts.push_back(x);
        return cuts;
    }
    for (int q = 0; q < kSide; q += 16) cuts.insert(cuts.end(), {q, q + 6, q + 10});
    cuts.push_back(kSide);
    return cuts;
}

engine::NavMeshData TownMesh() {
    engine::NavMeshData d;
    const std::vector<int> cuts = TownCuts();
    const int n = static_cast<int>(cuts.size());
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            d.vertices.push_back({static_cast<float>(cuts[static_cast<std::size_t>(x)]), 0,
                                  static_cast<float>(cuts[static_cast<std::size_t>(z)])});
    const auto v = [n](int x, int z) { return z * n + x; };
    for (int z = 0; z + 1 < n; ++z)
        for (int x = 0; x + 1 < n; ++x)
            if (!InHouse(cuts[static_cast<std::size_t>(x)], cuts[static_cast<std::size_t>(z)]))
                d.polygons.push_back({{v(x, z), v(x + 1, z), v(x + 1, z + 1), v(x, z + 1)}, 0});
    return d;
}

OVVoxelFloorMapData TownMap() {
    OVVoxelFloorMapData d;
    d.mapSizeX = d.mapSizeY = kCells;
    d.mapMaskTables.resize(static_cast<std::size_t>(kCells) * kCells);
    d.mapHeightTables.assign(d.mapMaskTables.size(), 0.0f);
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x)
            d.mapMaskTables[static_cast<std::size_t>(z * kCells + x)] = InHouse(x / 2, z / 2) ? 1 | 128 : 1;
    return d;
}

// Reachable points, away from the houses' walls.
std::vector<Vector3> Targets() {
    std::mt19937 gen(7);
    std::vector<Vector3> out;
    while (static_cast<int>(out.size()) < kTargets) {
        const int x = static_cast<int>(gen() % kSide), z = static_cast<int>(gen() % kSide);
        if (InHouse(x, z)) continue;
        const float fx = 0.2f + 0.6f * static_cast<float>(gen() % 1000) / 1000.0f;
        const float fz = 0.2f + 0.6f * static_cast<float>(gen() % 1000) / 1000.0f;
        out.push_back({static_cast<float>(x) + fx, 0, static_cast<float>(z) + fz});
    }
    return out;
}

// The target of actor i (1-based) at its k-th request: the scripts compute the same.
int TargetIndex(int i, int k) { return static_cast<int>((static_cast<long long>(i) * 7919 + k * 104729) % kTargets); }

engine::PrefabNode VoxelNode(const std::string& name, int classType) {
    engine::PrefabNode n;
    n.name = name;
    n.components.push_back({"OVVoxelMono", {{"serialData", {{"classType", classType}}}}});
    return n;
}

engine::PrefabNode Bone(const std::string& name, std::vector<engine::PrefabNode> children = {}) {
    engine::PrefabNode n;
    n.name = name;
    n.position = {0, 0.3f, 0};
    n.children = std::move(children);
    return n;
}

bool WriteBundle(const engine::BundleWriter& w, const std::string& root, const std::string& file) {
    const std::filesystem::path path = std::filesystem::path(root) / file;
    std::filesystem::create_directories(path.parent_path());
    std::string error;
    if (w.Write(path.string(), error)) return true;
    std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), error.c_str());
    return false;
}

bool WriteTown(const std::string& res) {
    engine::PrefabNode terrain = VoxelNode("Terrain", OVVoxelDefine::TERRAIN);
    terrain.children = {VoxelNode("f0", OVVoxelDefine::FLOOR)};
    engine::BundleWriter town("scene/town.bundle");
    town.AddNavMesh("town_nav", TownMesh()).AddScene("town", {terrain}, "town_nav");
    engine::PrefabNode blank;
    blank.name = "blank";
    engine::BundleWriter empty("scene/empty.bundle");
    empty.AddScene("empty", {blank});
    engine::BundleWriter map("voxel/mapdata_f0.bundle");
    const std::vector<std::uint8_t> bytes = TownMap().Write().bytes;
    map.AddTextAsset("mapdata_f0", std::string(bytes.begin(), bytes.end()));

    // A model with the body's bone chain, a run and an idle clip.
    engine::PrefabNode model;
    model.name = "npc";
    model.components.push_back({"Animation", {{"clips", {{{"$ref", "idle"}}, {{"$ref", "run"}}}}, {"playAutomatically", false}}});
    model.components.push_back({"CapsuleCollider", {{"radius", kRadius}, {"height", 2}}});
    model.children = {Bone("Bip01", {Bone("Bip01 Pelvis", {Bone("Bip01 Spine", {Bone("Bip01_Head")})})})};
    engine::BundleWriter actor("actor/npc.bundle");
    actor.AddPrefab("npc", model).AddAnimationClip("idle", 1, engine::WrapMode::Loop).AddAnimationClip("run", 0.8f, engine::WrapMode::Loop);

    engine::PrefabNode fx;
    fx.name = "glow";
    engine::BundleWriter effect("effect/glow.bundle");
    effect.AddPrefab("glow", fx);
    return WriteBundle(town, res, "scene/town.bundle") && WriteBundle(empty, res, "scene/empty.bundle") &&
           WriteBundle(map, res, "voxel/mapdata_f0.bundle") && WriteBundle(actor, res, "actor/npc.bundle") &&
           WriteBundle(effect, res, "effect/glow.bundle");
}

// The start script: the scene and floor on the first updates, then the crowd the benchmark asks
// for, and in every update the requests whose turn it is.
std::string StartScript(const std::vector<Vector3>& targets) {
    std::ostringstream s;
    s << "Bench = { frame = 0, n = 0, actors = {}, asks = {}, walking = false, tx = {}, tz = {} }\n";
    s << "local tx, tz = Bench.tx, Bench.tz\n";
    for (int i = 0; i < kTargets; ++i)
        s << "tx[" << i + 1 << "] = " << targets[static_cast<std::size_t>(i)].x << " tz[" << i + 1
          << "] = " << targets[static_cast<std::size_t>(i)].z << "\n";
    s << R"(
OVGameClient = {}
-- The desktop client reports the keyboard's movement every frame.
OVGameManager = { onKeyboardMove = function(moving) end }
-- Every arrival is reported; a game answers it (a missing handler would log an error each time).
OVActorHandler = { onActorMoveEnd = function(kind, id) end }
function OVGameClient.init() CS_SetMaxSkillEffectCount(100000) end
function OVGameClient.onAppQuit() end
function Bench.Town() CS_ChangeScene("town") end
function Bench.Ready()
  if CS_IsAssetLoading() or CS_GetSceneName() ~= "town" then return false end
  if CS_GetFloorName() ~= "f0" then CS_ChangeFloor("f0") end
  return CS_IsFloorLoaded()
end
function Bench.AddPlayer()
  local p = CS_AddActor(1, 0, 0)
  Bench.player = p
  p:SetModelFile("actor/npc.bundle")
  p:SetPos(32.5, 32.5)
end
function Bench.Add(n)
  for i = 1, n do
    local t = ((i * 7919) % 4096) + 1
    local a = CS_AddActor(1000 + i, 3, 0)
    a:SetModelFile("actor/npc.bundle")
    a:SetPos(tx[t], tz[t])
    a:SetMoveSpeed(3)
    Bench.actors[i] = a
    Bench.asks[i] = 1
  end
  Bench.n = n
end
function Bench.Loaded()
  for i = 1, Bench.n do if not Bench.actors[i]:IsActorLoaded() then return false end end
  return true
end
function Bench.Effects()
  Bench.fx = {}
  for i = 1, Bench.n do Bench.fx[i] = Bench.actors[i]:PlayEffect(700, 0, 1) end
end
function Bench.Clear()
  for i = 1, Bench.n do CS_StopEffect(Bench.fx[i]) CS_RemoveActor(1000 + i) end
  Bench.actors, Bench.asks, Bench.fx, Bench.n = {}, {}, {}, 0
end
function Bench.Moving()
  local m = 0
  for i = 1, Bench.n do if Bench.actors[i]:IsMoving() then m = m + 1 end end
  return m
end
function Bench.StopAll()
  for i = 1, Bench.n do Bench.actors[i]:StopMove() end
end
function OVGameClient.update(t)
  local f = Bench.frame + 1
  Bench.frame = f
  if not Bench.walking then return end
  local n = Bench.n
  for i = f % 90 + 1, n, 90 do
    local k = Bench.asks[i]
    local g = ((i * 7919 + k * 104729) % 4096) + 1
    Bench.asks[i] = k + 1
    CS_FindPath(1000 + i, tx[g], tz[g])
  end
end
)";
    return s.str();
}

bool Lua(const std::string& code) {
    lua_State* L = OVLuaScripteManager::Instance().State();
    if (luaL_dostring(L, code.c_str()) == 0) return true;
    std::fprintf(stderr, "script error: %s\n", lua_tostring(L, -1));
    lua_pop(L, 1);
    return false;
}
bool LuaTrue(const std::string& expr) {
    lua_State* L = OVLuaScripteManager::Instance().State();
    if (luaL_dostring(L, ("return " + expr).c_str()) != 0) {
        lua_pop(L, 1);
        return false;
    }
    const bool v = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return v;
}

double LuaNumber(const std::string& expr) {
    lua_State* L = OVLuaScripteManager::Instance().State();
    if (luaL_dostring(L, ("return " + expr).c_str()) != 0) {
        lua_pop(L, 1);
        return -1;
    }
    const double v = lua_tonumber(L, -1);
    lua_pop(L, 1);
    return v;
}

bool FramesUntil(ClientHarness& c, const std::string& expr, int limit) {
    for (int i = 0; i < limit; ++i) {
        if (LuaTrue(expr)) return true;
        c.Frame(kDt);
    }
    return LuaTrue(expr);
}

[[gnu::noinline]] double TimeFrames(ClientHarness& c, int n) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) c.Frame(kDt);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// Detour's crowd on the engine's mesh, moving n agents on the scripts' schedule.
class Peer {
public:
    Peer(int n, bool avoidance, const std::vector<Vector3>& targets) : m_Targets(targets), m_Asks(n + 1, 1) {
        m_Crowd = dtAllocCrowd();
        m_Crowd->init(n, kRadius * 2, engine::navdetail::Mesh());
        m_Query = engine::navdetail::Query();
        dtCrowdAgentParams p{};
        p.radius = kRadius;
        p.height = 2;
        p.maxAcceleration = 1000;
        p.maxSpeed = kSpeed;
        p.collisionQueryRange = kRadius * 12;
        p.pathOptimizationRange = kRadius * 30;
        // Without avoidance the agents only follow their corridors' corners, as the actors do.
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS;
        if (avoidance)
            p.updateFlags |= DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO | DT_CROWD_OBSTACLE_AVOIDANCE |
                             DT_CROWD_SEPARATION;
        p.obstacleAvoidanceType = 3;
        p.separationWeight = 2;
        for (int i = 1; i <= n; ++i) {
            const Vector3& at = targets[static_cast<std::size_t>((i * 7919) % kTargets)];
            const float pos[3] = {at.x, at.y, at.z};
            m_Crowd->addAgent(pos, &p);
        }
        m_N = n;
    }
    ~Peer() { dtFreeCrowd(m_Crowd); }
    Peer(const Peer&) = delete;
    Peer& operator=(const Peer&) = delete;

    void Frames(int count) {
        for (int c = 0; c < count; ++c) {
            const int f = ++m_Frame;
            for (int i = f % kRepathFrames + 1; i <= m_N; i += kRepathFrames) {
                const Vector3& t = m_Targets[static_cast<std::size_t>(TargetIndex(i, m_Asks[static_cast<std::size_t>(i)]++))];
                const float pos[3] = {t.x, t.y, t.z};
                const float ext[3] = {1, 2, 1};
                dtPolyRef ref = 0;
                float nearest[3];
                m_Query->findNearestPoly(pos, ext, m_Crowd->getFilter(0), &ref, nearest);
                if (ref) m_Crowd->requestMoveTarget(i - 1, ref, nearest);
            }
            m_Crowd->update(kDt, nullptr);
        }
    }
    double Time(int count) {
        const auto t0 = Clock::now();
        Frames(count);
        return std::chrono::duration<double>(Clock::now() - t0).count();
    }

private:
    const std::vector<Vector3>& m_Targets;
    std::vector<int> m_Asks;
    dtCrowd* m_Crowd = nullptr;
    dtNavMeshQuery* m_Query = nullptr;
    int m_N = 0;
    int m_Frame = 0;
};

struct Row {
    int n = 0;
    double frame = 0, crowd = 0, crowdAvoid = 0;
    double walkingAllocs = 0, idleAllocs = 0, requestAllocs = 0;
    int moving = 0, effects = 0;
};

void PinToOneCore() {
    int cpu = sched_getcpu();
    if (const char* env = std::getenv("OV_BENCH_CPU")) cpu = std::atoi(env);
    cpu_set_t set;
    CPU_ZERO(&set);
    CPU_SET(cpu, &set);
    if (sched_setaffinity(0, sizeof set, &set) == 0) std::printf("pinned to core %d\n", cpu);
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const std::size_t m = v.size();
    return m % 2 ? v[m / 2] : (v[m / 2 - 1] + v[m / 2]) / 2;
}

double AllocationsPerFrame(ClientHarness& c, int frames) {
    const long long before = g_Allocations.load();
    c.Frames(frames, kDt);
    return static_cast<double>(g_Allocations.load() - before) / frames;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> sizes{50, 200, 800};
    int frames = 3000;
    int repeats = 5;
    bool peer = true;
    for (int i = 1; i < argc; i += 2) {
        if (std::strcmp(argv[i], "--no-peer") == 0) {
            peer = false;
            --i;
        } else if (std::strcmp(argv[i], "--grid") == 0) {
            g_Grid = true;
            --i;
        } else if (i + 1 == argc) {
            std::fprintf(stderr, "usage: world_bench [--actors 50,200,800] [--frames 3000] [--repeat 5] [--no-peer] [--grid]\n");
            return 2;
        } else if (std::strcmp(argv[i], "--actors") == 0) {
            sizes.clear();
            std::stringstream list(argv[i + 1]);
            for (std::string item; std::getline(list, item, ',');) sizes.push_back(std::atoi(item.c_str()));
        } else if (std::strcmp(argv[i], "--frames") == 0) {
            frames = std::max(kRound, std::atoi(argv[i + 1]));
        } else if (std::strcmp(argv[i], "--repeat") == 0) {
            repeats = std::max(1, std::atoi(argv[i + 1]));
        } else {
            std::fprintf(stderr, "usage: world_bench [--actors 50,200,800] [--frames 3000] [--repeat 5] [--no-peer] [--grid]\n");
            return 2;
        }
    }
    PinToOneCore();
    const std::vector<Vector3> targets = Targets();

    engine::Engine::Instance().Reset();
    ClientHarness client;
    std::ofstream(client.Root() + "/gameconfig/lua/ovgameclient.lua") << StartScript(targets);
    std::ofstream(client.Root() + "/gameconfig/oveffect.cfg")
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<EffectConfig>\n"
           "  <Effect><ID>700</ID><Life>0</Life><Instance><Type>Follow</Type><Path>effect/glow.bundle</Path>"
           "<CasterBindType>Body</CasterBindType><FollowDirection>Always</FollowDirection></Instance></Effect>\n"
           "</EffectConfig>\n";
    client.Boot();
    if (!client.RunUntilState(OVGame::GameState::State_Game, 300)) {
        std::fprintf(stderr, "the client did not reach its main loop\n");
        return 1;
    }
    // The component types the town's bundles carry, as the player registers them.
    engine::RegisterAnimationComponentTypes();
    engine::RegisterPhysicsComponentTypes();
    engine::RegisterNavigationComponentTypes();
    RegisterEffectComponentTypes();
    RegisterVoxelComponentTypes();
    if (!WriteTown(client.WritablePath())) return 1;
    if (!Lua("Bench.Town()") || !FramesUntil(client, "Bench.Ready()", 300)) {
        std::fprintf(stderr, "the town did not load\n");
        return 1;
    }
    if (!engine::navdetail::Mesh()) {
        std::fprintf(stderr, "the town has no navigation mesh\n");
        return 1;
    }
    Lua("Bench.AddPlayer()");
    FramesUntil(client, "Bench.player:IsActorLoaded()", 300);
    client.Frames(60, kDt);
    // The sizes take turns: every repetition measures the town alone, then each size, so that the
    // growth of one repetition compares sizes measured seconds apart, not minutes. Each figure is
    // the median of its rounds, so that a round the machine took away from the benchmark (a
    // preempted slice is a fifth of a small crowd's round) does not count.
    // A smaller crowd runs more rounds, as many as make up the largest crowd's time, so that each
    // size is measured over about the same stretch of the machine's time.
    const int rounds = std::max(1, frames / kRound / repeats);
    const int largest = *std::max_element(sizes.begin(), sizes.end());
    auto roundsOf = [&](int n) { return rounds * std::max(1, largest / std::max(1, n)); };
    std::vector<Row> rows(sizes.size());
    std::vector<std::vector<double>> frameRounds(sizes.size()), crowdRounds(sizes.size()),
        avoidRounds(sizes.size());
    std::vector<double> baseRounds, growths;
    double baseAllocs = 0;
    for (int rep = 0; rep < repeats; ++rep) {
        std::vector<double> repBase;
        for (int r = 0; r < roundsOf(sizes.front()); ++r) repBase.push_back(TimeFrames(client, kRound) / kRound);
        baseRounds.insert(baseRounds.end(), repBase.begin(), repBase.end());
        baseAllocs = AllocationsPerFrame(client, 60);
        std::vector<double> perActor;
        for (std::size_t s = 0; s < sizes.size(); ++s) {
            const int n = sizes[s];
            Row& row = rows[s];
            row.n = n;
            Lua("Bench.Add(" + std::to_string(n) + ")");
            if (!FramesUntil(client, "Bench.Loaded()", 600)) {
                std::fprintf(stderr, "the %d actors did not load\n", n);
                return 1;
            }
            Lua("Bench.Effects()");
            Lua("Bench.walking = true");
            client.Frames(300, kDt);  // everyone has a path, effects loaded
            row.moving = static_cast<int>(LuaNumber("Bench.Moving()"));
            row.effects = OVEffectManager::Instance().CurrentEffectCount();
            Peer crowd(n, false, targets), avoid(n, true, targets);
            if (peer) {
                crowd.Frames(300);
                avoid.Frames(300);
            }
            std::vector<double> repFrames;
            for (int r = 0; r < roundsOf(n); ++r) {
                if (!peer) {
                    repFrames.push_back(TimeFrames(client, kRound) / kRound);
                } else if (r % 2 == 0) {
                    repFrames.push_back(TimeFrames(client, kRound) / kRound);
                    crowdRounds[s].push_back(crowd.Time(kRound) / kRound);
                } else {
                    crowdRounds[s].push_back(crowd.Time(kRound) / kRound);
                    repFrames.push_back(TimeFrames(client, kRound) / kRound);
                }
                if (peer) avoidRounds[s].push_back(avoid.Time(kRound) / kRound);
            }
            frameRounds[s].insert(frameRounds[s].end(), repFrames.begin(), repFrames.end());
            perActor.push_back((Median(repFrames) - Median(repBase)) / n);
            row.requestAllocs = AllocationsPerFrame(client, kRepathFrames);
            // Between requests: everyone keeps walking the path it has.
            Lua("Bench.walking = false");
            client.Frames(2, kDt);
            row.walkingAllocs = AllocationsPerFrame(client, 30);
            Lua("Bench.StopAll()");
            client.Frames(30, kDt);
            row.idleAllocs = AllocationsPerFrame(client, 60);
            Lua("Bench.Clear()");
            client.Frames(30, kDt);
        }
        if (perActor.size() >= 2) growths.push_back(perActor.back() / perActor.front());
    }
    const double base = Median(baseRounds);
    for (std::size_t s = 0; s < rows.size(); ++s) {
        rows[s].frame = Median(frameRounds[s]);
        rows[s].crowd = Median(crowdRounds[s]);
        rows[s].crowdAvoid = Median(avoidRounds[s]);
    }

    std::printf("town mesh: %s, %zu polygons\n", g_Grid ? "unit squares" : "the streets between the walls",
                TownMesh().polygons.size());
    std::printf("%d repetitions of %d frames at %d actors (more for fewer), medians of rounds of %d frames\n",
                repeats, rounds * kRound, largest, kRound);
    std::printf("town with the local player alone: %.2f us per frame, %.1f allocations per frame\n", base * 1e6,
                baseAllocs);
    std::printf("%6s %7s %7s %12s %14s %12s %14s %10s %10s %10s\n", "actors", "moving", "effects", "frame us", "per actor us", "crowd us",
                "crowd+avoid us", "allocs/f", "walk a/f", "idle a/f");
    for (const Row& r : rows)
        std::printf("%6d %7d %7d %12.1f %14.3f %12.1f %14.1f %10.1f %10.1f %10.1f\n", r.n, r.moving, r.effects, r.frame * 1e6,
                    (r.frame - base) * 1e6 / r.n, r.crowd * 1e6, r.crowdAvoid * 1e6, r.requestAllocs,
                    r.walkingAllocs, r.idleAllocs);
    if (!growths.empty()) {
        std::printf("growth of the cost per actor-frame from %d to %d actors: %.2fx (median of %zu repetitions:",
                    sizes.front(), sizes.back(), Median(growths), growths.size());
        for (double g : growths) std::printf(" %.2f", g);
        std::printf(")\n");
        // The machine only ever adds time to a round: the fastest rounds of each size are the
        // closest to the work itself.
        auto fastest = [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); };
        const double low = fastest(baseRounds);
        const double first = (fastest(frameRounds.front()) - low) / sizes.front();
        const double last = (fastest(frameRounds.back()) - low) / sizes.back();
        std::printf("fastest rounds: %.3f us per actor-frame at %d actors, %.3f at %d, growth %.2fx\n", first * 1e6,
                    sizes.front(), last * 1e6, sizes.back(), last / first);
    }
    return 0;
}
