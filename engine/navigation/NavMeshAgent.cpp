#include "engine/navigation/NavMeshAgent.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshInternal.h"
#include "engine/scene/Transform.h"

namespace engine {

namespace {

// Every live agent in the order made; the step walks a snapshot of handles, so agents made or
// destroyed while stepping are safe. Never destroyed: agents held by static objects may go after
// it at exit.
std::vector<NavMeshAgent*>& AllAgents() {
    static auto* s_all = new std::vector<NavMeshAgent*>();
    return *s_all;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

double NonNegative(float v) { return std::isfinite(v) && v > 0 ? static_cast<double>(v) : 0.0; }

// How far the walk looks above and below a point for the polygon under it.
constexpr float kFollowHeight = 1.0f;
constexpr float kFollowReach = 0.05f;

}  // namespace

NavMeshAgent::NavMeshAgent() { AllAgents().push_back(this); }

NavMeshAgent::~NavMeshAgent() {
    auto& all = AllAgents();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void NavMeshAgent::StepAll(float dt) {
    Engine::Guard("NavMesh", [&] { NavMesh::UpdateComponents(dt); });
    // Kept from frame to frame, so that a frame allocates nothing.
    static std::vector<Ref<NavMeshAgent>> snapshot;
    // No agent's step runs anything that could switch another agent on or off: one test each.
    VisitSnapshot(snapshot, AllAgents(), [dt](NavMeshAgent* a) {
        if (a->IsActiveAndEnabled()) Engine::Guard("NavMeshAgent", a, [&] { a->Step(dt); });
    });
}

void NavMeshAgent::OnEnable() { SnapToMesh(); }

void NavMeshAgent::OnDisable() {
    // A disabled agent leaves the mesh: its path, its link and its speed are gone.
    m_Path.ClearCorners();
    ++m_PathSerial;
    m_HasPath = false;
    m_Stale = false;
    m_OnMesh = false;
    m_Velocity = {};
    m_Speed = 0;
    ClearLink();
}

bool NavMeshAgent::Relocate(const Vector3& at) {
    NavMeshHit hit;
    if (!NavMesh::SamplePosition(at, hit, NavMesh::PathSampleDistance, areaMask)) {
        m_OnMesh = false;
        return false;
    }
    m_OnMesh = true;
    m_Position = hit.position;
    WriteTransform();
    return true;
}

bool NavMeshAgent::SnapToMesh() {
    m_MeshVersion = navdetail::Version();
    Transform* t = GetTransform();
    if (!t) return m_OnMesh = false;
    NavMeshHit hit;
    const Vector3 at = t->position() - Vector3{0, baseOffset, 0};
    if (!NavMesh::SamplePosition(at, hit, NavMesh::PathSampleDistance, areaMask)) {
        m_OnMesh = false;
        return false;
    }
    m_OnMesh = true;
    m_Position = hit.position;
    WriteTransform();
    return true;
}

void NavMeshAgent::WriteTransform() {
    Transform* t = GetTransform();
    if (!t) return;
    if (updatePosition) {
        const Vector3 p = m_Position + Vector3{0, std::isfinite(baseOffset) ? baseOffset : 0.0f, 0};
        t->SetPosition(p);
        m_Written = t->position();
        m_HasWritten = true;
    } else {
        m_HasWritten = false;
    }
}

bool NavMeshAgent::CalculatePath(const Vector3& target, NavMeshPath& path) const {
    path.ClearCorners();
    if (!isOnNavMesh()) return false;
    return NavMesh::CalculatePath(m_Position, target, areaMask, path);
}

bool NavMeshAgent::SetDestination(const Vector3& target) {
    if (!isOnNavMesh() || !Finite(target)) return false;
    NavMeshPath found;
    if (!NavMesh::CalculatePath(m_Position, target, areaMask, found)) return false;
    m_Path = std::move(found);
    ++m_PathSerial;
    m_HasPath = true;
    m_Stale = false;
    m_Destination = target;
    m_Next = m_Path.corners().size() > 1 ? 1 : 0;
    ClearLink();
    return true;
}

bool NavMeshAgent::Repath() {
    NavMeshPath found;
    if (!NavMesh::CalculatePath(m_Position, m_Destination, areaMask, found)) return false;
    m_Path = std::move(found);
    ++m_PathSerial;
    m_Next = m_Path.corners().size() > 1 ? 1 : 0;
    m_Stale = false;
    return true;
}

void NavMeshAgent::ResetPath() {
    m_Path.ClearCorners();
    ++m_PathSerial;
    m_HasPath = false;
    m_Stale = false;
    m_Velocity = {};
    m_Speed = 0;
    ClearLink();
}

bool NavMeshAgent::Warp(const Vector3& position) {
    if (!IsActiveAndEnabled() || !Finite(position)) return false;
    NavMeshHit hit;
    if (!NavMesh::SamplePosition(position, hit, NavMesh::PathSampleDistance, areaMask)) return false;
    ResetPath();
    m_OnMesh = true;
    m_MeshVersion = navdetail::Version();
    m_Position = hit.position;
    WriteTransform();
    return true;
}

void NavMeshAgent::Move(const Vector3& offset) {
    if (!isOnNavMesh() || !Finite(offset)) return;
    dtNavMeshQuery* q = navdetail::Query();
    dtPolyRef ref = 0;
    Vector3 from;
    if (!q || !navdetail::Locate(m_Position, kFollowReach, kFollowHeight, areaMask, ref, from)) return;
    const Vector3 want = from + Vector3{offset.x, 0, offset.z};
    const float start[3] = {from.x, from.y, from.z};
    const float end[3] = {want.x, want.y, want.z};
    float result[3];
    dtPolyRef visited[16];
    int count = 0;
    if (dtStatusFailed(
            q->moveAlongSurface(ref, start, end, navdetail::Filter(areaMask), result, visited, &count, 16)) ||
        count == 0)
        return;
    const Vector3 moved{result[0], 0, result[2]};
    m_Position = {moved.x, navdetail::HeightAt(visited[count - 1], moved, from.y + offset.y), moved.z};
    WriteTransform();
    if (m_HasPath && !m_Link.valid) Repath();
}

void NavMeshAgent::CompleteOffMeshLink() {
    if (!m_Link.valid) return;
    const Vector3 end = m_Link.endPos;
    ClearLink();
    // The corner after the link's start is its end: stand there and head for the one after.
    if (m_HasPath && m_Next + 1 < m_Path.corners().size()) {
        m_Position = m_Path.corners()[m_Next + 1];
        m_Next += 2;
        if (m_Next >= m_Path.corners().size()) m_Next = m_Path.corners().size();
    } else {
        m_Position = end;
    }
    WriteTransform();
}

float NavMeshAgent::remainingDistance() const {
    if (!m_HasPath) return 0;
    const auto& c = m_Path.corners();
    if (m_Next >= c.size()) return 0;
    // The corners beyond the next one are measured once per corner reached.
    if (m_TailSerial != m_PathSerial || m_TailFrom != m_Next) {
        double tail = 0;
        for (std::size_t i = m_Next + 1; i < c.size(); ++i) tail += Vector3::Distance(c[i - 1], c[i]);
        m_Tail = tail;
        m_TailFrom = m_Next;
        m_TailSerial = m_PathSerial;
    }
    return static_cast<float>(Vector3::Distance(m_Position, c[m_Next]) + m_Tail);
}

Vector3 NavMeshAgent::steeringTarget() const {
    if (!m_HasPath || m_Next >= m_Path.corners().size()) return m_Position;
    return m_Path.corners()[m_Next];
}

Vector3 NavMeshAgent::pathEndPosition() const {
    if (!m_HasPath || m_Path.corners().empty()) return m_Position;
    return m_Path.corners().back();
}

bool NavMeshAgent::PathTouchesDisabled() const {
    for (std::uint64_t r : m_Path.m_Polys)
        if (navdetail::IsDisabled(r)) return true;
    return false;
}

void NavMeshAgent::EnterLink(std::size_t corner) {
    const auto& c = m_Path.corners();
    m_Link = OffMeshLinkData{};
    m_Link.valid = true;
    m_Link.activated = true;
    m_Link.startPos = c[corner];
    m_Link.endPos = corner + 1 < c.size() ? c[corner + 1] : c[corner];
    navdetail::DescribeLink(m_Path.m_CornerRefs[corner], m_Link);
}

void NavMeshAgent::Step(float dt) {
    m_Velocity = {};
    // A new or changed mesh: find the agent's place on it again (where it stands, or from its
    // transform when it was off the mesh; an agent on a link keeps to the link).
    if (m_MeshVersion != navdetail::Version()) {
        m_MeshVersion = navdetail::Version();
        if (!m_Link.valid) {
            const bool found = m_OnMesh ? Relocate(m_Position) : SnapToMesh();
            if (!found) ResetPath();
        }
        if (m_HasPath && PathTouchesDisabled()) {
            m_Stale = true;
            if (autoRepath && !m_Link.valid) Repath();
        }
    }
    if (!m_OnMesh) return;
    // Moved by someone else: back onto the mesh from there.
    if (updatePosition && m_HasWritten) {
        Transform* t = GetTransform();
        if (t && Vector3::Distance(t->position(), m_Written) > 1e-4f) {
            if (!SnapToMesh()) {
                ResetPath();
                return;
            }
            if (m_HasPath && !m_Link.valid) Repath();
        }
    }
    if (!m_HasPath || isStopped || (m_Link.valid && !m_Crossing) || !(dt > 0) || !std::isfinite(dt)) {
        m_Speed = 0;
        return;
    }
    Walk(dt);
}

void NavMeshAgent::FollowGround(Vector3& p) {
    // Still over the polygon found last or one next to it (same mesh, same areas): its height,
    // without a search.
    if (m_GroundPoly != 0 && m_GroundVersion == navdetail::Version() && m_GroundMask == areaMask) {
        auto ref = static_cast<dtPolyRef>(m_GroundPoly);
        if (navdetail::HeightOver(ref, p, areaMask, p.y)) {
            m_GroundPoly = ref;
            return;
        }
    }
    m_GroundPoly = 0;
    dtPolyRef ref = 0;
    Vector3 on;
    if (!navdetail::Locate(p, kFollowReach, kFollowHeight, areaMask, ref, on)) return;
    p.y = navdetail::HeightAt(ref, p, p.y);
    m_GroundPoly = ref;
    m_GroundVersion = navdetail::Version();
    m_GroundMask = areaMask;
}

void NavMeshAgent::Walk(float dt) {
    const auto& c = m_Path.corners();
    const Vector3 before = m_Position;
    // The speed for this step: up to the top speed by acceleration x dt, all at once when the
    // acceleration is large enough (in doubles, so FLT_MAX x dt stays finite).
    const double top = NonNegative(speed);
    const double accel = NonNegative(acceleration);
    if (m_Speed > top || accel * dt >= top - m_Speed)
        m_Speed = top;
    else
        m_Speed += accel * dt;
    double budget = m_Speed * dt;
    const double keep = NonNegative(stoppingDistance);
    if (keep > 0) budget = std::min(budget, std::max(0.0, static_cast<double>(remainingDistance()) - keep));
    while (budget > 0 && m_Next < c.size()) {
        const Vector3 to = c[m_Next];
        const double d = Vector3::Distance(m_Position, to);
        if (budget >= d) {
            m_Position = to;
            budget -= d;
            // The end of a link crossed by itself: off the link again.
            if (m_Crossing) ClearLink();
            const bool linkStart = (m_Path.m_CornerFlags[m_Next] & DT_STRAIGHTPATH_OFFMESH_CONNECTION) != 0;
            if (linkStart && m_Next + 1 < c.size()) {
                EnterLink(m_Next);
                if (!autoTraverseOffMeshLink) break;
                // Crossed as a straight segment at the same speed.
                m_Crossing = true;
            }
            ++m_Next;
            continue;
        }
        const double f = budget / d;
        Vector3 p = m_Position + (to - m_Position) * static_cast<float>(f);
        budget = 0;
        // On the polygon under the point, at its height (a link runs straight through the air).
        if (!m_Crossing) FollowGround(p);
        m_Position = p;
    }
    if (m_Next >= c.size()) m_Speed = 0;
    const Vector3 moved = m_Position - before;
    m_Velocity = moved * static_cast<float>(1.0 / dt);
    if (!Finite(m_Velocity)) m_Velocity = {};
    WriteTransform();
    Transform* t = GetTransform();
    const Vector3 flat{moved.x, 0, moved.z};
    if (t && updateRotation && flat.sqrMagnitude() > 1e-12f) {
        const Quaternion want = m_Look.For(flat.normalized());
        const double turn = NonNegative(angularSpeed) * dt;
        if (turn >= 360.0)
            t->SetRotation(want);
        else
            t->SetRotation(Quaternion::RotateTowards(t->rotation(), want, static_cast<float>(turn)));
    }
}

}  // namespace engine
