#pragma once
// The baked light-map slot of the renderer on the same object, carried by an object template that
// is loaded at run time (the template itself cannot keep it): LoadSettings gives the renderer
// its index and its scale and offset; SaveSettings takes them from the renderer (authoring).

#include <array>

#include "engine/scene/Component.h"

namespace engine {
class GameObject;
}

class OVRendererLightmapSettings final : public engine::Behaviour {
public:
    int lightmapIndex = -1;
    std::array<float, 4> lightmapScaleOffset{1, 1, 0, 0};

    void LoadSettings();
    void SaveSettings();
    // The object exists and has a renderer.
    static bool IsLightMapGo(const engine::GameObject* obj);

    static void RegisterComponentType();
};
