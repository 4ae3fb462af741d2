#pragma once
// A light as state: its kind, colour, intensity, bounce intensity and range. Nothing is lit;
// timelines and scene code read and write these values.

#include "engine/render/Color.h"
#include "engine/scene/Component.h"

namespace engine {

class Light : public Behaviour {
public:
    enum class Type { Spot = 0, Directional = 1, Point = 2, Area = 3 };

    Type type = Type::Directional;
    Color color = Color::White();
    float intensity = 1;
    float bounceIntensity = 1;
    float range = 10;
    enum class Shadows { None = 0, Hard = 1, Soft = 2 };
    Shadows shadows = Shadows::None;
};

// Registers "Light" for bundles (once; safe to call again).
void RegisterLightComponentType();

}  // namespace engine
