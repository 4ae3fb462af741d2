#pragma once
// Registers Camera with the component type registry (by itself at start-up whenever this layer
// is linked in; calling it again does no harm). Fields: "enabled", "fieldOfView",
// "nearClipPlane", "farClipPlane", "orthographic", "orthographicSize", "depth", "cullingMask",
// "clearFlags" (number), "backgroundColor" [r, g, b, a], "rect" [x, y, w, h].

namespace engine {

void RegisterRenderComponentTypes();

}  // namespace engine
