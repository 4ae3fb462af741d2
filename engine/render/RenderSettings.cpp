/*
 * Keeps one process-wide fog state behind static getters and setters, which store values
 * unchecked, so an end before the start is kept.
 */
#include "engine/render/RenderSettings.h"

namespace engine {

namespace {

struct FogState {
    bool on = false;
    float start = 0;
    float end = 300;
    Color color{0.5f, 0.5f, 0.5f, 1};
};

// Built on first call and returned by reference, so setters change the single shared copy.
FogState& Fog() {
    static FogState s_fog;
    return s_fog;
}

}  // namespace

bool RenderSettings::fog() { return Fog().on; }
void RenderSettings::SetFog(bool on) { Fog().on = on; }
float RenderSettings::fogStartDistance() { return Fog().start; }
void RenderSettings::SetFogStartDistance(float distance) { Fog().start = distance; }
float RenderSettings::fogEndDistance() { return Fog().end; }
void RenderSettings::SetFogEndDistance(float distance) { Fog().end = distance; }
Color RenderSettings::fogColor() { return Fog().color; }
void RenderSettings::SetFogColor(const Color& color) { Fog().color = color; }
// Assigns a fresh FogState, so the defaults live only in the struct.
void RenderSettings::ResetForTests() { Fog() = FogState{}; }

}  // namespace engine
