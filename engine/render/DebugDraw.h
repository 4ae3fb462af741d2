#pragma once
// Debug lines, as the engine's line-drawing aid gives them: a segment with a colour that shows
// for a duration of game time (0 = the frame it was drawn in). Nothing is rasterised in a
// headless engine; the sink records every line so tests and `--scene-dump` can see what would be
// on screen. A line stays recorded until a later draw or query finds its time over, so a caller
// that draws every frame does not grow the record without end.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/render/Color.h"

namespace engine {

struct DebugLine {
    Vector3 start;
    Vector3 end;
    Color color;
    float duration = 0;
    // The game time and frame it was drawn at.
    float startTime = 0;
    int frame = 0;
    bool depthTest = true;
};

class DebugDraw {
public:
    // Negative and non-finite durations count as 0; lines with a non-finite end are refused.
    static void DrawLine(const Vector3& start, const Vector3& end, const Color& color = Color::White(),
                         float duration = 0, bool depthTest = true);

    // The lines still showing now: drawn this frame, or within their duration of game time.
    // Expired lines are dropped from the record first.
    static const std::vector<DebugLine>& Lines();
    // Every line drawn since the last Clear, expired ones included.
    static std::uint64_t DrawnCount();
    static void Clear();
};

}  // namespace engine
