#pragma once
// Registers Animation and Animator with the component type registry (by itself at start-up
// whenever this layer is linked in; calling it again does no harm).
//
// Animation: "enabled", "clip" (the default clip, {"$ref": name}), "clips" (a list of
// {"name": state name, "clip": {"$ref": ...}}, or of plain clip references named as their
// clips), "playAutomatically", "wrapMode" (a number or "Default", "Once", "Loop", "PingPong",
// "ClampForever"). The default clip gets a state of its own name when the list lacks it.
// Animator: "enabled", "speed", "updateMode" (number), "controller" (inline, see
// AnimatorController::FromJson).

namespace engine {

void RegisterAnimationComponentTypes();

}  // namespace engine
