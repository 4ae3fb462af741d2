#pragma once
// Writes bundle files: from a manifest and payloads given in code (tests, tools) or from a source
// folder holding "manifest.json" and the payload files (ovbundle pack). Whatever it writes has
// first been checked by BundleReader, so a written bundle always reads back.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/AnimationClip.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Sprite.h"

namespace engine {

struct NavMeshData;
class Mesh;

class BundleWriter {
public:
    using Bytes = std::vector<std::uint8_t>;

    explicit BundleWriter(std::string name = {});

    // Objects keep the order in which they are added.
    BundleWriter& AddPrefab(const std::string& name, const PrefabNode& root);
    // Pixels (width * height * bytes per pixel of the format) are optional.
    BundleWriter& AddTexture(const std::string& name, int width, int height, Bytes pixels = {},
                             const std::string& format = "RGBA32");
    BundleWriter& AddSprite(const std::string& name, const std::string& texture, Sprite::Rect rect = {},
                            float pivotX = 0.5f, float pivotY = 0.5f);
    // properties: {"floats": {...}, "colors": {...}, "vectors": {...}, "textures": {"_MainTex": "name"}}
    BundleWriter& AddMaterial(const std::string& name, const std::string& shader,
                              const nlohmann::json& properties = nlohmann::json::object());
    BundleWriter& AddShader(const std::string& name);
    BundleWriter& AddAnimationClip(const std::string& name, float length, WrapMode wrapMode = WrapMode::Default,
                                   const std::vector<AnimationEvent>& events = {},
                                   const std::vector<ClipCurve>& curves = {});
    BundleWriter& AddAudioClip(const std::string& name, float length, int channels = 2, int frequency = 44100);
    // subMeshes: index lists into vertices; bindposes: the number of bones the mesh is skinned to.
    BundleWriter& AddMesh(const std::string& name, const std::vector<std::array<float, 3>>& vertices,
                          const std::vector<std::vector<int>>& subMeshes, int bindposes = 0);
    // A mesh with everything it holds: vertices, sub-meshes, bind poses and its vertex channels
    // (those it has), under the mesh's name.
    BundleWriter& AddMesh(const Mesh& mesh);
    BundleWriter& AddTextAsset(const std::string& name, const std::string& bytes);
    BundleWriter& AddFont(const std::string& name, int fontSize = 16, Bytes data = {});
    // navMesh: the name of a `navmesh` object of this bundle the scene installs when it loads.
    BundleWriter& AddScene(const std::string& name, const std::vector<PrefabNode>& roots,
                           const std::string& navMesh = {});
    // A `navmesh` object (vertices and convex polygons).
    BundleWriter& AddNavMesh(const std::string& name, const NavMeshData& mesh);
    // Any manifest entry, as written, and the payload files it names.
    BundleWriter& AddObject(nlohmann::json entry);
    BundleWriter& AddPayload(const std::string& file, Bytes bytes);

    nlohmann::json Manifest() const;

    // False, with the fault, when the bundle would not read back or the file cannot be written.
    bool Write(const std::string& outPath, std::string& error) const;

    // "manifest.json" of srcDir and every payload file it names (paths relative to srcDir, "/"
    // separated); other files of the folder are left out.
    static bool PackDirectory(const std::string& srcDir, const std::string& outPath, std::string& error);
    // Writes the manifest text as given and the payloads, after the same checks.
    static bool WriteBundle(const std::string& manifestText, const std::map<std::string, Bytes>& payloads,
                            const std::string& outPath, std::string& error);

    // Packers of payloads written in a source form: a text object whose manifest entry names its
    // file under `field` (e.g. "floorMap") has that file turned into its payload by the packer
    // registered for the field when a folder is packed. A packer answers false with the fault.
    using PayloadPacker = std::function<bool(const Bytes& source, Bytes& packed, std::string& error)>;
    static void SetPayloadPacker(const std::string& field, PayloadPacker packer);

private:
    std::string m_Name;
    nlohmann::json m_Objects = nlohmann::json::array();
    nlohmann::json m_Scenes = nlohmann::json::array();
    std::map<std::string, Bytes> m_Payloads;
};

}  // namespace engine
