#pragma once
// Objects the application itself provides by name (the engine's built-in resources), filled by
// the host before the game asks for them: "shadow_plane", the blob shadow's flat template, say.
// Templates are object trees (prefabs), so copies are made with Instantiate and the template
// itself is in no scene.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Prefab.h"

namespace engine {

class BuiltinObjects {
public:
    // A later registration under the same name replaces the earlier one; null removes it.
    static void Register(const std::string& name, std::shared_ptr<Prefab> object);
    // The object of that name, or null.
    static std::shared_ptr<Prefab> Find(std::string_view name);
    static std::vector<std::string> Names();
    static void Clear();

    // Registers "freecam/freecam", the free camera's screen transition: one object with a mesh
    // renderer whose material (shader "Custom/FreeCam") takes "_MainTex" (the live view),
    // "_SubTex" (a frozen frame), "_SubColor", the integer "_UseColor" (1: show the colour instead
    // of the frozen frame) and "_Alpha" (1 shows the live view, 0 the frozen frame or colour).
    static void RegisterFreeCam();
};

}  // namespace engine
