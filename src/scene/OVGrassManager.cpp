/*
 * Turns the recorded trails into pixels of one trajectory texture and hands that texture and the
 * viewing camera to the grass materials. AddTrajectory queues points per id, and each Update first
 * computes the half disc of a point that has a successor, then draws it with the strength read
 * from the distance curve. Points come from a pool and go back to it through ReturnPoint, which
 * resets them. OnSceneLoaded has to run before anything is drawn, because it makes the texture and
 * collects the materials.
 */
#include "scene/OVGrassManager.h"

#include <algorithm>
#include <cmath>

#include "core/OVInternalConfig.h"
#include "core/OVLogManager.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "world/OVWorld.h"

namespace {
// 100 steps have 101 end points, so a full curve holds the indices 0 to 100.
constexpr int CurveLength = OVGrassManager::TOTALDISTANCECOUNT + 1;
}  // namespace

void OVGrassManager::TrajectoryPoint::Reset() {
    Radius = 1;
    Speed = 1;
    Pos = {0, 0, 0};
    StartTime = 0;
    AreaDone = false;
    AreaCount = 0;
    MinX = MaxX = MinY = MaxY = 0;
    End = false;
    RoundStartTime = 0;
    RoundCount = 0;
}

OVGrassManager::OVGrassManager() : m_TrajectoryPointPool(PoolSize, true) { m_clearPointID.reserve(PoolSize); }

OVGrassManager& OVGrassManager::Instance() {
    static OVGrassManager s_instance;
    return s_instance;
}

void OVGrassManager::AddTrajectory(std::uint32_t id, float radius, float speed, const engine::Vector3& pos) {
    std::unique_ptr<TrajectoryPoint> point = m_TrajectoryPointPool.GetObject();
    point->Radius = radius;
    point->Speed = speed;
    point->Pos = pos;
    // The two times start equal but serve different ends: StartTime measures the gap to the
    // neighbouring point, RoundStartTime the progress of the bending cycle.
    point->StartTime = point->RoundStartTime = engine::Time::time();
    point->AreaDone = false;
    point->End = false;
    point->RoundCount = 0;
    m_TrajectoryPoints[id].push_back(std::move(point));
}

void OVGrassManager::ReturnPoint(std::unique_ptr<TrajectoryPoint> point) {
    if (!point) return;
    point->Reset();
    m_TrajectoryPointPool.PutObject(std::move(point));  // a full pool drops it
}

void OVGrassManager::RemoveAt(PointList& list, std::size_t i) {
    // The point is moved out first, since erasing the slot while it still owned the point would
    // destroy it instead of returning it to the pool.
    std::unique_ptr<TrajectoryPoint> point = std::move(list[i]);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    ReturnPoint(std::move(point));
}

void OVGrassManager::Reset() {
    m_GrassMats.clear();
    // Only points with a computed area can have drawn pixels, so only those are wiped. Without a
    // texture nothing was drawn, and the points are destroyed with the map rather than pooled.
    if (m_texTrajectory) {
        for (auto& [id, list] : m_TrajectoryPoints) {
            for (auto& point : list) {
                if (point->AreaDone) {
                    for (int a = 0; a < point->AreaCount; ++a) {
                        const auto& px = point->Area[static_cast<std::size_t>(a)].Point;
                        m_texTrajectory->SetPixel(static_cast<int>(px.x), static_cast<int>(px.y), EmptyColor);
                    }
                }
                // This leaves a null pointer in the list, so the map must be cleared before
                // anything walks the lists again.
                ReturnPoint(std::move(point));
            }
        }
        m_texTrajectory->Apply();
    }
    m_TrajectoryPoints.clear();
}

void OVGrassManager::ResetForTests() {
    m_TrajectoryPoints.clear();
    m_GrassMats.clear();
    m_texTrajectory.reset();
    m_warnedArea = m_warnedCurve = false;
}

void OVGrassManager::OnSceneLoaded() {
    Reset();
    if (engine::GameObject* grass = engine::GameObject::Find("Grass")) {
        for (engine::MeshRenderer* renderer : grass->GetComponentsInChildren<engine::MeshRenderer>()) {
            // The list holds weak pointers, so it does not keep a material alive after its scene;
            // Update skips the expired ones.
            if (std::shared_ptr<engine::Material> own = renderer->material()) m_GrassMats.push_back(own);
        }
    }
    // The texture outlives scene changes. Reset wipes the drawn pixels, so it needs no refill
    // here.
    if (!m_texTrajectory) {
        auto texture = std::make_shared<engine::Texture>("GrassTrajectory", MAPSIZE, MAPSIZE);
        texture->format = "RGBA32";
        texture->mipChain = false;
        // All zero bytes: every pixel is EmptyColor.
        texture->pixels.assign(static_cast<std::size_t>(MAPSIZE) * MAPSIZE * 4, 0);
        texture->Apply();
        m_texTrajectory = std::move(texture);
        if (!m_warnedCurve && OVInternalConfig::Instance().GrassMoveDistance.size() < CurveLength) {
            m_warnedCurve = true;
            OVLogManager::Instance().LogWarn("Grass distance curve has " +
                                             std::to_string(OVInternalConfig::Instance().GrassMoveDistance.size()) +
                                             " values, fewer than 101: the late part of a cycle bends nothing");
        }
    }
}

void OVGrassManager::Update() {
    OVCameraService& cameras = OVWorld::Camera();
    engine::Camera* main = cameras.mainCamera();
    // Without a main camera the trails stand still too: no point is drawn, expired or removed
    // until one is back.
    if (!main) return;
    UpdateTrajectory();

    engine::Camera* view = main;
    // A playing cut scene with a camera wins, then the role creation camera, then the main camera.
    if (cameras.IsCutScenePlaying() && cameras.CutSceneCamera())
        view = cameras.CutSceneCamera();
    else if (engine::Camera* createRole = cameras.CreateRoleCamera())
        view = createRole;
    engine::Transform* t = view->GetTransform();
    const engine::Vector3 pos = t->position();
    const engine::Vector3 dir = t->forward();
    for (const auto& weak : m_GrassMats) {
        std::shared_ptr<engine::Material> mat = weak.lock();
        if (!mat) continue;
        mat->SetVector("_CameraPos", {pos.x, pos.y, pos.z, 0});
        mat->SetVector("_CameraDir", {dir.x, dir.y, dir.z, 0});
        if (m_texTrajectory) mat->SetTexture("_Trajectory", m_texTrajectory);
    }
}

// Collects the pixels within the radius that lie toward the next point. Example: centre (10, 20),
// radius 1, next point at (11, 20). The bounds are columns 18 to 22 and rows 38 to 42, upper ends
// excluded. Columns 18 and 19 lie behind the centre. Column 20 gives rows 38 to 41 with rates 0,
// 0.5, 1 and 0.5, column 21 rows 39 to 41 with about 0.29, 0.5 and 0.29: seven pixels.
void OVGrassManager::ComputeArea(TrajectoryPoint& p, const TrajectoryPoint& next) {
    const float cx = p.Pos.x, cz = p.Pos.z, r = p.Radius;
    // World units times 2 give pixels. Clamping the lower bounds to 0 and the upper ones to
    // MAPSIZE keeps the loops inside the texture; a disc wholly outside it yields no pixels.
    p.MinX = static_cast<std::int32_t>(std::floor(std::max(2.0f * (cx - r), 0.0f)));
    p.MaxX = static_cast<std::int32_t>(std::ceil(2.0f * (cx + r)));
    p.MinY = static_cast<std::int32_t>(std::floor(std::max(2.0f * (cz - r), 0.0f)));
    p.MaxY = static_cast<std::int32_t>(std::ceil(2.0f * (cz + r)));
    const float dirX = next.Pos.x - cx, dirZ = next.Pos.z - cz;
    const int maxX = std::min(p.MaxX, MAPSIZE), maxY = std::min(p.MaxY, MAPSIZE);
    int count = 0;
    bool overflow = false;
    for (int k = p.MinX; k < maxX; ++k) {
        for (int m = p.MinY; m < maxY; ++m) {
            const float wx = PIXELTOLENGTH * static_cast<float>(k) - cx;
            const float wz = PIXELTOLENGTH * static_cast<float>(m) - cz;
            // A negative dot product means the pixel lies behind the walking direction. If both
            // points share a position the direction is zero and the whole disc is kept.
            if (wx * dirX + wz * dirZ < 0) continue;
            const float d2 = wx * wx + wz * wz;
            if (d2 > r * r) continue;
            if (count >= MaxAreaPoints) {
                overflow = true;
                continue;
            }
            auto& entry = p.Area[static_cast<std::size_t>(count++)];
            entry.Point = {static_cast<float>(k), static_cast<float>(m)};
            entry.OffsetRate = 1.0f - std::sqrt(d2) / r;
        }
    }
    p.AreaCount = count;
    p.AreaDone = true;
    if (overflow && !m_warnedArea) {
        m_warnedArea = true;
        OVLogManager::Instance().LogWarn("Grass trajectory radius covers more than 16 pixels; the rest are not drawn");
    }
}

// Interpolates linearly between two curve entries. With a total of 2 s, e = 0.505 gives u = 25.25,
// so the result is entry 25 plus a quarter of the step to entry 26. The caller must ensure a total
// above 0 and e from 0 to that total, since u becomes an array index.
float OVGrassManager::DistanceAt(float e) const {
    const std::vector<float>& curve = OVInternalConfig::Instance().GrassMoveDistance;
    const float u = e / OVInternalConfig::Instance().GrassMoveTotalTime * TOTALDISTANCECOUNT;
    const float lo = std::floor(u);
    const auto at = [&curve](float i) {
        const auto index = static_cast<std::size_t>(i);
        return index < curve.size() ? curve[index] : 0.0f;
    };
    return at(lo) + (at(std::ceil(u)) - at(lo)) * (u - lo);
}

void OVGrassManager::UpdateTrajectory() {
    if (!m_texTrajectory) return;
    m_clearPointID.clear();
    for (auto& row : m_TrajectoryMovedPixel) row.fill(0.0f);
    engine::Vector3 player{0, 0, 0};
    OVWorld::Actors().LocalPlayerPos(player);
    const float ax = player.x, az = player.z;
    const float now = engine::Time::time();
    const float total = OVInternalConfig::Instance().GrassMoveTotalTime;

    for (auto& [id, list] : m_TrajectoryPoints) {
        // Bounds and areas.
        int minX = MAPSIZE, minY = MAPSIZE;
        // Stops one short of the end because the last point has no successor to give it a
        // direction. The lowest bounds found here become the origin of the moved-pixel grid for
        // this trail.
        for (std::size_t i = 0; i + 1 < list.size(); ++i) {
            TrajectoryPoint& p = *list[i];
            const TrajectoryPoint& q = *list[i + 1];
            if (q.StartTime - p.StartTime >= ContinueTime) continue;
            if (!p.AreaDone) ComputeArea(p, q);
            minX = std::min(minX, static_cast<int>(p.MinX));
            minY = std::min(minY, static_cast<int>(p.MinY));
        }

        // Bending and expiry; a removed point's successor takes its index.
        std::size_t i = 0;
        while (i < list.size()) {
            TrajectoryPoint& p = *list[i];
            const bool last = i + 1 == list.size();
            // The last point is measured against the clock, the others against their successor.
            // With points at 0, 2 and 8 s, the second is broken by its gap of 6 s, while the third
            // lasts until 13 s.
            const bool broken = last ? now - p.StartTime >= ContinueTime
                                     : list[i + 1]->StartTime - p.StartTime >= ContinueTime;
            // A young last point neither bends nor leaves, as a later point may still give it a
            // direction.
            if (last && !broken) {
                ++i;
                continue;
            }
            if (broken) {
                p.End = true;
                // A broken point leaves only from the front or behind an ended one. Otherwise it
                // stays, marked End, until the points ahead of it are gone.
                if (i == 0 || list[i - 1]->End)
                    RemoveAt(list, i);
                else
                    ++i;
                continue;
            }
            const float e = now - p.RoundStartTime;
            float length = 0;
            bool removeAfter = false;
            if (total > 0 && e <= total) {
                // The strength follows the time since the cycle began, so all pixels of the point
                // rise and fall together, scaled by their own OffsetRate.
                length = DistanceAt(e);
            } else if (p.RoundCount < MAXROUNDCOUNT) {
                ++p.RoundCount;
                p.RoundStartTime = now;
            } else {
                // The length is still 0 here, so the loop below clears the point's pixels before
                // it is removed. Removing it at once would leave them drawn. RoundCount 0 is not
                // below MAXROUNDCOUNT 0, so this comes after one cycle.
                removeAfter = true;
            }
            if (p.RoundCount % 2 != 0) length = -length;
            for (int a = 0; a < p.AreaCount; ++a) {
                const auto& entry = p.Area[static_cast<std::size_t>(a)];
                const int k = static_cast<int>(entry.Point.x), m = static_cast<int>(entry.Point.y);
                const int dx = k - minX, dy = m - minY;
                // Keeps the grid indices from 0 to 29. With minX 18, column 47 is the last one
                // handled and column 48 is skipped.
                if (dx < 0 || dy < 0 || dx >= MAXMOVEPIXELRANGE || dy >= MAXMOVEPIXELRANGE) continue;
                float vx = PIXELTOLENGTH * static_cast<float>(k) - ax;
                float vz = PIXELTOLENGTH * static_cast<float>(m) - az;
                const float len = std::sqrt(vx * vx + vz * vz);
                // A pixel exactly at the player's position has no direction; the test avoids
                // dividing by zero.
                if (len > 0) {
                    vx /= len;
                    vz /= len;
                } else {
                    vx = vz = 0;
                }
                const float value = length * entry.OffsetRate;
                float& moved = m_TrajectoryMovedPixel[static_cast<std::size_t>(dx)][static_cast<std::size_t>(dy)];
                if (value != 0) {
                    // Where half discs overlap, the strongest bend of the frame wins, whatever the
                    // order of the points.
                    if (value > moved) {
                        // Maps the direction away from the player from -1..1 to 0..1, with 0.5 as
                        // no bend. A value of 0.4 straight along x gives red 0.7 and green 0.5.
                        m_texTrajectory->SetPixel(k, m, {0.5f + 0.5f * value * vx, 0.5f + 0.5f * value * vz, 0.5f, 0});
                        moved = value;
                    }
                } else {
                    m_texTrajectory->SetPixel(k, m, EmptyColor);
                    // Back to 0, so a later point in this frame can draw the pixel again.
                    moved = 0;
                }
            }
            if (removeAfter)
                RemoveAt(list, i);
            else
                ++i;
        }

        // An empty list counts as ended, so a trail whose points have all left loses its map entry
        // too. The ids are only noted here, because erasing an entry would invalidate the running
        // loop over the map.
        bool allEnded = true;
        for (const auto& point : list) allEnded = allEnded && point->End;
        if (allEnded) m_clearPointID.push_back(id);
    }

    // Applied once after all trails, so the frame's pixel changes go out together.
    m_texTrajectory->Apply();

    for (std::uint32_t id : m_clearPointID) {
        auto found = m_TrajectoryPoints.find(id);
        if (found == m_TrajectoryPoints.end()) continue;
        for (auto& point : found->second) ReturnPoint(std::move(point));
        m_TrajectoryPoints.erase(found);
    }
}
