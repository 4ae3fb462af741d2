// The host program: sets up the headless engine (paths, platform, clock, the
// native side), creates the first scene's entry component and runs frames.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string_view>
#include <thread>

#include "actors/OVActorMain.h"
#include "arttools/ArtToolComponents.h"
#include "app/PlayerOptions.h"
#include "core/GameInterface.h"
#include "core/OVDefaultLog.h"
#include "core/OVDefine.h"
#include "core/OVGame.h"
#include "effects/OVEffectComponents.h"
#include "core/OVLogManager.h"
#include "engine/animation/AnimationComponentTypes.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/Prefab.h"
#include "engine/core/Application.h"
#include "engine/core/Clipboard.h"
#include "engine/core/Console.h"
#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/core/UrlLog.h"
#include "engine/input/InputScript.h"
#include "engine/native/NativeDelivery.h"
#include "engine/native/RecordingNativeSide.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/physics/Collider.h"
#include "engine/audio/AudioSource.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/render/BuiltinObjects.h"
#include "engine/render/Renderer.h"
#include "engine/render/RenderComponentTypes.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneDump.h"
#include "scene/OVArtComponents.h"
#include "engine/ui/UIComponentTypes.h"
#include "platform/Splash.h"
#include "ui/OVFirstScene.h"
#include "ui/OVUIAutoUpdate.h"
#include "scene/ShadowProjector.h"
#include "voxel/OVVoxelMono.h"

namespace fs = std::filesystem;

namespace {

// A line repeated every frame is written once a second, with its count.
constexpr std::int64_t kRepeatIntervalMs = 1000;

// Whoever runs the player sees the error lines on standard error, engine errors
// (a bundle that is not a zip, say) included, which also reach the log file.
void SetUpLog() {
    OVLogManager& log = OVLogManager::Instance();
    log.AddLog(std::make_shared<OVDefaultLog>(OVLog::OVLogLevel::Error));
    log.SetRepeatInterval(kRepeatIntervalMs);
    engine::Engine::Instance().SetLogHandler(
        [](std::string_view message) { OVLogManager::Instance().LogError(message); });
}

// The application's own built-in objects: the blob shadow, a flat quad with its material.
void RegisterBuiltinObjects() {
    auto shader = std::make_shared<engine::Shader>("Custom/BlobShadow");
    shader->properties.push_back({"_Color", engine::ShaderPropertyType::Color, {0, 0, 0, 0.5f}, ""});
    shader->passes = {"FORWARD"};
    auto material = std::make_shared<engine::Material>("shadow_plane");
    material->shaderName = shader->GetName();
    material->shader = shader;
    engine::PrefabNode plane;
    plane.name = "shadow_plane";
    plane.scale = {1, 1, 1};
    plane.components.push_back({"MeshRenderer", {{"materials", {{{"$ref", "shadow_plane"}}}}, {"receiveShadows", false}}});
    auto prefab = std::make_shared<engine::Prefab>("shadow_plane", plane);
    // The material and shader live as long as the process, held here.
    static std::shared_ptr<engine::Material> s_material = material;
    static std::shared_ptr<engine::Shader> s_shader = shader;
    engine::AssetStore::Add(material);
    engine::AssetStore::Add(shader);
    engine::BuiltinObjects::Register("shadow_plane", prefab);
    engine::BuiltinObjects::RegisterFreeCam();
    // The UI shaders the UI manager takes in boot state 1, before any bundle has arrived: they
    // are part of the application, as the blob shadow's is.
    static std::shared_ptr<engine::Shader> s_uiShaders[] = {std::make_shared<engine::Shader>("Custom/UI/ImageGray"),
                                                            std::make_shared<engine::Shader>("Custom/UI/Fast-Default")};
    for (const auto& ui : s_uiShaders) engine::AssetStore::Add(ui);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    PlayerOptions options;
    std::string error;
    if (!ParsePlayerOptions(args, &options, &error)) {
        std::cerr << "ovplayer: " << error << "\n";
        return 2;
    }
    if (options.help) {
        std::cout << PlayerUsage();
        return 0;
    }
    if (!ResolvePlayerPaths(&options, &error)) {
        std::cerr << "ovplayer: " << error << "\n";
        return 2;
    }

    std::error_code ec;
    // The game data lies two folders above the engine's data path.
    const fs::path dataRoot = (fs::absolute(options.dataPath, ec) / ".." / "..").lexically_normal();
    if (!fs::is_directory(dataRoot / "gameconfig", ec)) {
        std::cerr << "ovplayer: no game data tree at " << dataRoot.string()
                  << " (expected a gameconfig/ folder there)\n";
        return 3;
    }
    for (const std::string& dir : {options.dataPath, options.streamingAssets, options.persistentData}) {
        fs::create_directories(dir, ec);
        if (ec) {
            std::cerr << "ovplayer: cannot create " << dir << ": " << ec.message() << "\n";
            return 3;
        }
    }

    engine::Application::SetDataPath(options.dataPath);
    engine::Application::SetStreamingAssetsPath(options.streamingAssets);
    engine::Application::SetPersistentDataPath(options.persistentData);
    engine::Application::SetPlatform(options.platform);
    engine::Application::SetInternetReachability(options.network);
    // Bundles may carry the engine's UI, camera and animation components.
    engine::RegisterUIComponentTypes();
    engine::RegisterRenderComponentTypes();
    engine::RegisterAnimationComponentTypes();
    engine::RegisterRendererComponentTypes();
    engine::RegisterPhysicsComponentTypes();
    engine::RegisterNavigationComponentTypes();
    engine::RegisterParticleComponentTypes();    // particle systems, trails, projectors
    engine::RegisterAudioSourceComponentType();  // sound sources on effect objects
    RegisterEffectComponentTypes();              // effect components that act by themselves
    RegisterVoxelComponentTypes();  // the voxel nodes' records, rest-pose keepers and check markers
    RegisterShadowProjectorComponentType();  // the scene's projected shadow
    RegisterArtComponentTypes();             // occluders, radial blur, light maps, post-processing
    RegisterArtToolComponentTypes();         // the artists' tools: cameras, screenshots, presets, atlases
    RegisterBuiltinObjects();
    using Answer = OVUIAutoUpdate::PromptAnswer;
    OVUIAutoUpdate::Instance().SetPromptAnswer(options.updatePrompt == "accept"   ? Answer::Accept
                                               : options.updatePrompt == "refuse" ? Answer::Refuse
                                                                                  : Answer::Wait);

    auto native = std::make_unique<engine::RecordingNativeSide>();
    native->SetFrameSource([] { return engine::Time::frameCount(); });
    if (!options.nativeScript.empty() && !native->LoadScriptFile(options.nativeScript, &error)) {
        std::cerr << "ovplayer: --native-script: " << error << "\n";
        return 2;
    }
    if (!options.nativeTrace.empty() && !native->OpenTrace(options.nativeTrace, &error)) {
        std::cerr << "ovplayer: --native-trace " << options.nativeTrace << ": " << error << "\n";
        return 2;
    }
    engine::SetNative(std::move(native));
    if (options.appVersion) engine::Application::SetVersion(*options.appVersion);
    if (options.deviceModel) engine::SystemInfo::SetDeviceModel(*options.deviceModel);
    // Links are written down, never opened: scripts cannot start programs on this machine.
    engine::UrlLog urlLog;
    if (!options.urlLog.empty()) {
        if (!urlLog.Open(options.urlLog, &error)) {
            std::cerr << "ovplayer: --url-log: " << error << "\n";
            return 2;
        }
        engine::Application::SetOpenURLHandler(
            [&urlLog](const std::string& url) { urlLog.Write(engine::Time::frameCount(), url); });
    }
    if (!options.clipboard.empty() && !engine::Clipboard::BindFile(options.clipboard, &error)) {
        std::cerr << "ovplayer: --clipboard: " << error << "\n";
        return 2;
    }
    // The engine console, apart from the game log: the art tools write their lines there.
    if (!options.console.empty() && !engine::Console::OpenFile(options.console, &error)) {
        std::cerr << "ovplayer: --console: " << error << "\n";
        return 2;
    }
    engine::InputScript inputScript;
    if (!options.inputScript.empty() && !inputScript.LoadFile(options.inputScript, &error)) {
        std::cerr << "ovplayer: --input-script: " << error << "\n";
        return 2;
    }

    SetUpLog();
    const std::int32_t seed = options.seed ? *options.seed : engine::Random::ClockSeed();
    engine::Random::InitState(seed);

    auto& eng = engine::Engine::Instance();
    eng.UseSteadyClock(!options.dt.has_value());
    eng.onFrameStart() += [] {
        OVLogManager::Instance().FlushRepeats();
        engine::DeliverNativeMessages(GameInterface::ObjectName);
    };
    eng.onFrameStart() += [&inputScript] { inputScript.ApplyUpTo(engine::Time::frameCount()); };

    // The first scene holds the cameras, canvases and event system the client expects.
    OVFirstScene::EnsureBuilt();
    Splash::BuildInScene(1.0f, true);
    if (options.localPlayer) {
        // A model object kept across scene loads stands for the local player's model.
        const auto& [x, y, z] = *options.localPlayer;
        engine::GameObject* model = engine::GameObject::Create("LocalPlayerModel");
        engine::Object::DontDestroyOnLoad(model);
        model->SetLayer(OVDefine::LayerActorMain);
        model->GetTransform()->SetPosition({x, y, z});
        OVActorMain::Instance().ActorObject = model;
        OVActorMain::Instance().SetPos({x, y, z});
    }
    engine::GameObject* entry = engine::GameObject::Create(GameInterface::ObjectName);
    entry->AddComponent<GameInterface>();
    // The entry component's start-up has opened the log file: the seed goes in there, so that
    // the run can be repeated with --seed.
    if (!options.seed) OVLogManager::Instance().LogInfo("Random seed {0} (from the clock)", seed);

    const double frameTime = options.dt.value_or(1.0 / 30.0);
    auto last = std::chrono::steady_clock::now();
    long long frame = 0;
    for (; !options.frames || frame < *options.frames; ++frame) {
        if (engine::Application::IsQuitRequested()) break;
        double dt = frameTime;
        if (!options.dt) {
            // Real time, paced to 30 frames a second.
            auto target = last + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(frameTime));
            std::this_thread::sleep_until(target);
            auto now = std::chrono::steady_clock::now();
            dt = std::chrono::duration<double>(now - last).count();
            last = now;
        }
        eng.Step(static_cast<float>(dt));
        engine::RunSceneDumps(options.sceneDumps, frame + 1, [](const std::string& why) {
            OVLogManager::Instance().LogError("ovplayer: --scene-dump: {0}", why);
        });
    }
    // The scene as the last frame left it, before the quit takes the world down.
    engine::RunEndSceneDumps(options.sceneDumps, [](const std::string& why) {
        OVLogManager::Instance().LogError("ovplayer: --scene-dump: {0}", why);
    });
    eng.SendApplicationQuit();
    OVLogManager::Instance().Release();  // the counts of lines still repeating go out first
    engine::Console::CloseFile();
    std::cout << "ovplayer: quit after " << frame << " frames in boot state "
              << static_cast<int>(OVGame::Instance().GetState()) << "\n";
    return 0;
}
