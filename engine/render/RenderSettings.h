#pragma once
// The scene's render settings that code reads and changes: linear fog (on or off, the
// distances where it starts and where it is full, and its colour). Nothing is drawn; the
// values are what later drawing and the scene dump would use.

#include "engine/render/Color.h"

namespace engine {

class RenderSettings {
public:
    static bool fog();
    static void SetFog(bool on);
    static float fogStartDistance();
    static void SetFogStartDistance(float distance);
    static float fogEndDistance();
    static void SetFogEndDistance(float distance);
    static Color fogColor();
    static void SetFogColor(const Color& color);

    // Fog off, start 0, end 300, grey.
    static void ResetForTests();
};

}  // namespace engine
