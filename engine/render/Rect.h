#pragma once
// An axis-aligned rectangle given by its minimum corner and its size, as the engine's Rect:
// a negative size is kept as given, and xMax is x + width.

#include "engine/render/Vector2.h"

namespace engine {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    bool operator==(const Rect&) const = default;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vector2 min() const { return {x, y}; }
    Vector2 max() const { return {x + width, y + height}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width / 2, y + height / 2}; }
    // Minimum edges inclusive, maximum edges exclusive; a rectangle of negative size contains
    // the points between its edges all the same.
    bool Contains(const Vector2& p) const {
        const float x0 = width < 0 ? x + width : x, x1 = width < 0 ? x : x + width;
        const float y0 = height < 0 ? y + height : y, y1 = height < 0 ? y : y + height;
        return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
    }
    bool Overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
};

}  // namespace engine
