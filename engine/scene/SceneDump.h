#pragma once
// A JSON picture of the scene graph, for comparing runs and checking what a run built: every
// object of the loaded scenes and of the kept-across-loads scene, parents before children, with
// its path, activity, layer, tag, world placement and components in order.
//
// A component's fields are what its registered writer gives for bundles (the Transform gives its
// local values, a behaviour its enabled flag); renderers list their shared materials in full
// (shader name, the properties set on the material, disabled passes) and colliders add their
// world bounds; a UI canvas renderer gives its vertex count, colour and material count, and a UI
// graphic the vertex count of its renderer. More can be added per component through AddComponentDumper. Dumping changes
// nothing: no material is instanced, no component created.

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

class Component;
class GameObject;
class Material;
struct Scene;

namespace scenedump {

// Adds fields to a component's entry ("type" and "fields" are there already). Dumpers run in the
// order added, after the built-in ones.
using ComponentDumper = std::function<void(const Component& component, nlohmann::json& entry)>;
void AddComponentDumper(ComponentDumper dumper);
void ClearComponentDumpers();

nlohmann::json Material(const engine::Material& material);
nlohmann::json Component(const engine::Component& component);
// One object, without its children; path is "root/child/...".
nlohmann::json Object(const GameObject& go, const std::string& path);
// {"name", "objects": [...]} for the scene, objects depth-first in sibling order.
nlohmann::json SceneObjects(const Scene& scene);
// {"frame", "scenes": [...], "shaderGlobalFloats": {name: value}, "shaderGlobalVectors": {name:
// [x, y, z, w]}, "debugLines": [...]}: the loaded scenes in order, then the kept-across-loads one
// when it exists (under its name "DontDestroyOnLoad"); the global shader floats and vectors by
// name; the debug lines still showing, each
// {"start", "end", "color" [r, g, b, a], "duration", "startTime", "frame"}.
nlohmann::json All();

// Writes All() to the file (written whole to FILE.tmp, then renamed); false with the reason.
bool WriteFile(const std::string& path, std::string* error);

}  // namespace scenedump

// When to dump: after frame FRAME into FILE, given as "FRAME:FILE" (FRAME 1 or more), or after
// the run's last frame, given as "end:FILE" (atEnd; frame stays 0): a run that the scripts end
// stops at a frame nobody knows beforehand.
struct SceneDumpRequest {
    long long frame = 0;
    bool atEnd = false;
    std::string file;
};
bool ParseSceneDumpRequest(const std::string& text, SceneDumpRequest* out, std::string* error);

// Runs the requests whose frame has just ended; a failed write is reported through report.
void RunSceneDumps(const std::vector<SceneDumpRequest>& requests, long long frameEnded,
                   const std::function<void(const std::string&)>& report);
// Runs the "end:" requests, once the last frame has run and before the application quits.
void RunEndSceneDumps(const std::vector<SceneDumpRequest>& requests,
                      const std::function<void(const std::string&)>& report);

}  // namespace engine
