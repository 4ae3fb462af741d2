#pragma once
// Command-line options of the host program.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/scene/SceneDump.h"

struct PlayerOptions {
    std::string root;
    std::string dataPath;
    std::string streamingAssets;
    std::string persistentData;
    engine::RuntimePlatform platform = engine::RuntimePlatform::LinuxPlayer;
    std::optional<long long> frames;
    std::optional<double> dt;
    std::string nativeTrace;
    std::string nativeScript;
    std::string inputScript;
    engine::NetworkReachability network =
        engine::NetworkReachability::ReachableViaLocalAreaNetwork;
    std::string updatePrompt = "wait";
    std::optional<std::string> appVersion;  // replaces the build's version text
    std::string urlLog;                     // links the scripts open, one JSON line each
    std::string clipboard;                  // the clipboard's file
    // The seed of the engine's random numbers; without it a clock seed (logged).
    std::optional<int> seed;
    // The device model name the system reports (--device-model TEXT); the machine's without it.
    std::optional<std::string> deviceModel;
    // Scene dumps to write after given frames (--scene-dump FRAME:FILE, repeatable).
    std::vector<engine::SceneDumpRequest> sceneDumps;
    // The local player stands at this point with a plain model object (--local-player X,Y,Z).
    std::optional<std::array<float, 3>> localPlayer;
    // The engine console's file (--console FILE): the art tools' lines, apart from the game log.
    std::string console;
    bool help = false;
};

// Parses argv; on failure returns false with a one-line reason in *error.
bool ParsePlayerOptions(const std::vector<std::string>& args, PlayerOptions* out, std::string* error);

// Fills the engine paths not given from the root folder; false with a reason
// when neither a root nor the three paths are known.
bool ResolvePlayerPaths(PlayerOptions* options, std::string* error);

const char* PlayerUsage();
