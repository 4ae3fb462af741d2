#pragma once
// An agent that walks its object over the navigation mesh. The engine steps every active and
// enabled agent once a frame, just before the Update pass (Engine::Step), so Update code sees the
// frame's agent positions and what it asks of an agent (a destination, a stop) takes effect the
// next frame.
//
// The agent keeps its own position on the mesh (nextPosition); with updatePosition it writes it,
// raised by baseOffset, to its transform, and with updateRotation it turns the transform to face
// its travel. A transform moved by other code is taken back onto the mesh at the next step.
// Paths are found at once (SetDestination is synchronous, pathPending is always false) and
// walked corner to corner at speed x dt; acceleration and angularSpeed limit how fast it gets
// there and turns, and values too large to matter (FLT_MAX) mean at once. There is no crowd
// steering: obstacleAvoidanceType is kept for the callers that set it.

#include <cstdint>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/navigation/NavMesh.h"
#include "engine/scene/Component.h"

namespace engine {

class OffMeshLink;

enum class ObstacleAvoidanceType {
    NoObstacleAvoidance = 0,
    LowQualityObstacleAvoidance = 1,
    MedQualityObstacleAvoidance = 2,
    GoodQualityObstacleAvoidance = 3,
    HighQualityObstacleAvoidance = 4,
};

enum class OffMeshLinkType { LinkTypeManual = 0, LinkTypeDropDown = 1, LinkTypeJumpAcross = 2 };

// The link an agent stands on: where it starts and ends, its kind, and the component that made
// it (null for links of the mesh's data). valid is false when the agent is on no link.
struct OffMeshLinkData {
    Vector3 startPos;
    Vector3 endPos;
    OffMeshLinkType linkType = OffMeshLinkType::LinkTypeManual;
    bool valid = false;
    bool activated = false;
    OffMeshLink* offMeshLink = nullptr;
};

class NavMeshAgent final : public Behaviour {
public:
    NavMeshAgent();
    ~NavMeshAgent() override;

    // Steering. Negative or non-finite speeds count as 0.
    float speed = 3.5f;
    float acceleration = 8;
    float angularSpeed = 120;  // degrees per second
    float stoppingDistance = 0;
    bool autoBraking = true;
    // The agent's shape (kept for the callers; paths are found for a point).
    float radius = 0.5f;
    float height = 2;
    float baseOffset = 0;
    ObstacleAvoidanceType obstacleAvoidanceType = ObstacleAvoidanceType::HighQualityObstacleAvoidance;
    // Whether the agent crosses links by itself (else it stops on them until
    // CompleteOffMeshLink), and whether a path made stale by a carved obstacle is found again.
    bool autoTraverseOffMeshLink = true;
    bool autoRepath = true;
    int areaMask = NavMesh::AllAreas;
    bool updatePosition = true;
    bool updateRotation = true;
    // A stopped agent keeps its path but does not walk it.
    bool isStopped = false;

    // Finds a path from the agent's position to target now. False (path unchanged) when the agent
    // is not on the mesh, or no path could be found; a partial path is taken.
    bool SetDestination(const Vector3& target);
    // The target of the current path; the agent's own position when it has none.
    Vector3 destination() const { return m_HasPath ? m_Destination : m_Position; }
    // Drops the path (and leaves a link the agent stopped on).
    void ResetPath();
    // Puts the agent on the mesh nearest to position (within NavMesh::PathSampleDistance),
    // dropping its path and link. False, nothing changed, when the agent is not enabled or no
    // polygon is near.
    bool Warp(const Vector3& position);
    // Moves by offset (in x-z) along the mesh's surface: to the end of the offset, or, when an
    // edge is in the way, to the reachable point nearest to it (sliding along the edge). The
    // path, if any, is found again from the new position.
    void Move(const Vector3& offset);
    // Finishes the link the agent stopped on: it stands at the link's end and walks on.
    void CompleteOffMeshLink();
    // A path from the agent's position, not taken.
    bool CalculatePath(const Vector3& target, NavMeshPath& path) const;

    bool hasPath() const { return m_HasPath; }
    bool pathPending() const { return false; }
    // Set when a carved obstacle closed a polygon the path runs over (and autoRepath is off or
    // found no new path).
    bool isPathStale() const { return m_Stale; }
    // The status of the path held; Invalid when there is none.
    NavMeshPathStatus pathStatus() const { return m_HasPath ? m_Path.status : NavMeshPathStatus::PathInvalid; }
    const NavMeshPath& path() const { return m_Path; }
    // The distance left along the path's corners; 0 without a path.
    float remainingDistance() const;
    Vector3 velocity() const { return m_Velocity; }
    Vector3 nextPosition() const { return m_Position; }
    // The corner walked to; the agent's position without a path.
    Vector3 steeringTarget() const;
    Vector3 pathEndPosition() const;
    bool isOnNavMesh() const { return m_OnMesh && IsActiveAndEnabled(); }
    // On a link: stopped at its start (until CompleteOffMeshLink), or crossing it by itself.
    bool isOnOffMeshLink() const { return m_Link.valid; }
    const OffMeshLinkData& currentOffMeshLinkData() const { return m_Link; }

    void OnEnable() override;
    void OnDisable() override;

    // One step of every active and enabled agent (the engine's frame calls it).
    static void StepAll(float dt);
    // Snaps the agent onto the mesh from its transform (enabling does it); false off the mesh.
    bool SnapToMesh();

private:
    void Step(float dt);
    void WriteTransform();
    void Walk(float dt);
    // Puts a walked point at the height of the mesh under it.
    void FollowGround(Vector3& p);
    bool Repath();
    void EnterLink(std::size_t corner);
    void ClearLink() {
        m_Link = OffMeshLinkData{};
        m_Crossing = false;
    }
    bool Relocate(const Vector3& at);
    bool PathTouchesDisabled() const;

    std::size_t m_Next = 0;  // the corner walked to
    // Counts the paths taken; the length of the path beyond corner m_TailFrom + 1 of path
    // m_TailSerial.
    std::uint32_t m_PathSerial = 0;
    mutable std::uint32_t m_TailSerial = ~0u;
    mutable std::size_t m_TailFrom = 0;
    mutable double m_Tail = 0;
    bool m_HasPath = false;
    bool m_Stale = false;
    bool m_OnMesh = false;
    Vector3 m_Position;
    Vector3 m_Destination;
    Vector3 m_Velocity;
    Vector3 m_Written;  // the transform position last written, to notice moves by others
    bool m_HasWritten = false;
    double m_Speed = 0;  // the current speed along the path
    unsigned m_MeshVersion = 0;
    // The polygon the last walked point was found over, with the mesh version and area mask it
    // was found under.
    std::uint64_t m_GroundPoly = 0;
    unsigned m_GroundVersion = 0;
    int m_GroundMask = 0;
    bool m_Crossing = false;  // on a link it crosses by itself (autoTraverseOffMeshLink)
    // A walk along a straight line faces the same way frame after frame.
    KeptLookRotation m_Look;
    // After the fields a step reads: the link (read only while on one) and the path's four
    // arrays would keep them lines apart.
    OffMeshLinkData m_Link;
    NavMeshPath m_Path;
};

}  // namespace engine
