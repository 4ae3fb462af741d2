#pragma once
// Grass that bends away where the local player has just walked. The actors feed a short trail of
// positions per actor id; each step of a trail becomes a half disc of pixels (0.5 world units a
// pixel, x to the texture's columns and z to its rows) in a 1024 x 1024 trajectory texture that
// the grass materials of the scene read together with the camera's position and direction.
//
// A point bends its half disc for one cycle of the configured time along the configured
// distance curve, then clears it and leaves; the newest point of a trail only gives the
// direction of the one before it and is dropped 5 s after it came. A gap of 5 s or more between
// two points breaks the trail there.
//
// Bounds kept here that the data alone would not keep: an area holds at most 16 pixels (more are
// not drawn; one warning per run), pixels at column or row 1024 or beyond are skipped, a distance
// curve shorter than 101 values reads 0 past its end (one warning), and a cycle time of 0 or less
// ends a cycle at once.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/OVObjectManager.h"
#include "engine/assets/Material.h"
#include "engine/assets/Texture.h"
#include "engine/math/Vector3.h"
#include "engine/render/Color.h"
#include "engine/render/Vector2.h"

class OVGrassManager {
public:
    static constexpr int TRAJECTORYCELLLENGTH = 2;   // pixels per world unit
    static constexpr float PIXELTOLENGTH = 0.5f;     // world units per pixel
    static constexpr int MAPSIZE = 1024;             // texture side in pixels
    static constexpr float ContinueTime = 5.0f;      // a larger gap between two points breaks the trail
    static constexpr int MAXROUNDCOUNT = 0;          // extra bending cycles
    static constexpr int TOTALDISTANCECOUNT = 100;   // steps of the distance curve
    static constexpr int MAXMOVEPIXELRANGE = 30;     // side of the moved-pixel grid
    static constexpr int MaxAreaPoints = 16;
    static constexpr int PoolSize = 80;
    static constexpr engine::Color EmptyColor{0, 0, 0, 0};

    class TrajectoryPoint {
    public:
        struct AreaPoint {
            engine::Vector2 Point{0, 0};  // pixel column and row
            float OffsetRate = 1;         // 1 at the point's centre, 0 at its radius
        };

        float Radius = 1;
        float Speed = 1;
        engine::Vector3 Pos{0, 0, 0};
        float StartTime = 0;
        bool AreaDone = false;
        std::array<AreaPoint, MaxAreaPoints> Area{};
        std::int32_t AreaCount = 0;
        std::int32_t MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
        bool End = false;
        float RoundStartTime = 0;
        std::int32_t RoundCount = 0;

        // Back to a fresh point; the area entries keep their values and are overwritten on reuse.
        void Reset();
    };

    using PointList = std::vector<std::unique_ptr<TrajectoryPoint>>;

    static OVGrassManager& Instance();

    // Appends a point to the list of id (made on first use), stamped with the game time.
    void AddTrajectory(std::uint32_t id, float radius, float speed, const engine::Vector3& pos);
    // The frame step: nothing without a main camera; else the trajectory pass and the grass
    // materials' camera and texture inputs.
    void Update();
    // A scene change was asked for: the trail and what it drew go.
    void OnSceneChange() { Reset(); }
    // A scene load ended: the grass materials are collected and the texture made once.
    void OnSceneLoaded();
    // Clears the trail and the pixels it drew; forgets the grass materials.
    void Reset();

    // --- what tests and diagnostics read ---
    const std::shared_ptr<engine::Texture>& TrajectoryTexture() const { return m_texTrajectory; }
    const std::map<std::uint32_t, PointList>& TrajectoryPoints() const { return m_TrajectoryPoints; }
    std::size_t GrassMaterialCount() const { return m_GrassMats.size(); }
    int IdlePoints() const { return m_TrajectoryPointPool.Count(); }
    // Forgets everything, the texture and the warnings included (test fixtures between cases).
    void ResetForTests();

private:
    OVGrassManager();
    void UpdateTrajectory();
    // Bounds and half disc of P toward the point after it.
    void ComputeArea(TrajectoryPoint& p, const TrajectoryPoint& next);
    float DistanceAt(float e) const;
    void ReturnPoint(std::unique_ptr<TrajectoryPoint> point);
    // Takes the point at i out of the list and gives it back to the pool.
    void RemoveAt(PointList& list, std::size_t i);

    std::vector<std::weak_ptr<engine::Material>> m_GrassMats;
    std::shared_ptr<engine::Texture> m_texTrajectory;
    std::map<std::uint32_t, PointList> m_TrajectoryPoints;
    OVObjectManager<TrajectoryPoint> m_TrajectoryPointPool;
    std::vector<std::uint32_t> m_clearPointID;
    std::array<std::array<float, MAXMOVEPIXELRANGE>, MAXMOVEPIXELRANGE> m_TrajectoryMovedPixel{};
    bool m_warnedArea = false;
    bool m_warnedCurve = false;
};
