// Builds bundle files from a source folder and lists what a bundle holds.
//
//   ovbundle pack SRC_DIR OUT.bundle   SRC_DIR holds manifest.json and the payload files it names
//   ovbundle list FILE.bundle          one line per object ("<type> <name>"), then per scene
//
// A text object may name its file with "floorMap" instead of "file": the file is the floor
// map's JSON source (keys = the record's member names), packed as the map's MS-NRBF bytes.
//
// Exit status 0 on success, 1 for a bad bundle or folder (the message names the file and the
// fault), 2 for a wrong command line. The format is docs/bundle-format.md.

#include <iostream>
#include <string>

#include "engine/assets/BundleReader.h"
#include "engine/assets/BundleWriter.h"
#include "voxel/OVVoxelFloorMapJson.h"

#include "camera/OVCutSceneData.h"
#include "scene/OVArtComponents.h"

namespace {

int Usage() {
    std::cerr << "usage: ovbundle pack SRC_DIR OUT.bundle\n"
                 "       ovbundle list FILE.bundle\n";
    return 2;
}

int Pack(const std::string& src, const std::string& out) {
    std::string error;
    if (!engine::BundleWriter::PackDirectory(src, out, error)) {
        std::cerr << "ovbundle: " << src << ": " << error << "\n";
        return 1;
    }
    engine::BundleData data;
    if (!engine::BundleReader::Read(out, data, error)) {
        std::cerr << "ovbundle: " << out << ": " << error << "\n";
        return 1;
    }
    std::cout << out << ": " << data.objects.size() << " objects, " << data.scenes.size() << " scenes\n";
    return 0;
}

int List(const std::string& file) {
    engine::BundleData data;
    std::string error;
    if (!engine::BundleReader::Read(file, data, error)) {
        std::cerr << "ovbundle: " << file << ": " << error << "\n";
        return 1;
    }
    if (!data.name.empty()) std::cout << "bundle " << data.name << "\n";
    for (const auto& o : data.objects) std::cout << o.type << " " << o.name << "\n";
    for (const auto& s : data.scenes) std::cout << "scene " << s.name << "\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    // Timelines, their cutscene configuration and track kinds, post-processing profiles.
    RegisterCutSceneTypes();
    RegisterArtComponentTypes();  // the post-processing resources and volumes
    engine::BundleWriter::SetPayloadPacker("floorMap", OVVoxelFloorMapJson::Pack);
    const std::string command = argv[1];
    if (command == "pack" && argc == 4) return Pack(argv[2], argv[3]);
    if (command == "list" && argc == 3) return List(argv[2]);
    return Usage();
}
