/*
 * Holds the drawn lines in one process-wide record, stamped with game time and frame. Drawing and
 * querying both prune first, so the record shrinks only when one of them, or Clear, is called.
 */
#include "engine/render/DebugDraw.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"

namespace engine {

namespace {

struct Sink {
    std::vector<DebugLine> lines;
    std::uint64_t drawn = 0;
};

Sink& S() {
    static Sink s_sink;
    return s_sink;
}

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A line shows in the frame it was drawn and, after that, while its duration has not run out.
bool Showing(const DebugLine& l, float now, int frame) { return l.frame == frame || now < l.startTime + l.duration; }

// A line drawn at time 10 for 2 seconds stays while the time is below 12; one of duration 0 goes
// once the frame number changes.
void Prune() {
    const float now = Time::time();
    const int frame = Time::frameCount();
    auto& v = S().lines;
    v.erase(std::remove_if(v.begin(), v.end(), [&](const DebugLine& l) { return !Showing(l, now, frame); }), v.end());
}

}  // namespace

void DebugDraw::DrawLine(const Vector3& start, const Vector3& end, const Color& color, float duration, bool depthTest) {
    if (!Finite(start) || !Finite(end)) return;
    Prune();
    DebugLine l;
    l.start = start;
    l.end = end;
    l.color = color;
    l.duration = std::isfinite(duration) && duration > 0 ? duration : 0;
    l.startTime = Time::time();
    l.frame = Time::frameCount();
    l.depthTest = depthTest;
    S().lines.push_back(l);
    ++S().drawn;
}

// The reference is to the live record, so a later draw or Clear changes what the caller holds.
const std::vector<DebugLine>& DebugDraw::Lines() {
    Prune();
    return S().lines;
}

std::uint64_t DebugDraw::DrawnCount() { return S().drawn; }

void DebugDraw::Clear() {
    S().lines.clear();
    S().drawn = 0;
}

}  // namespace engine
