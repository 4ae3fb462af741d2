#include "fuzz/FuzzSupport.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "actors/OVAnimationConfig.h"
#include "actors/OVFaceEmotion.h"
#include "camera/OVCreateRole.h"
#include "camera/OVCutSceneData.h"
#include "effects/OVEffectComponents.h"
#include "engine/animation/AnimationComponentTypes.h"
#include "engine/assets/AssetStore.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/particles/ParticleSystem.h"
#include "engine/physics/Collider.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderComponentTypes.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/timeline/TimelineAsset.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UIComponentTypes.h"
#include "lualib/LuaApi.h"
#include "platform/PlatformHelper.h"
#include "resources/OVArchiveManager.h"
#include "scene/ShadowProjector.h"
#include "ui/OVUIManager.h"
#include "voxel/OVVoxelMono.h"

namespace ovfuzz {

namespace fs = std::filesystem;

namespace {

// The phone bridge without a native side: data, update, patch and writable folders are plain
// folders beside the data path, as on a device.
class TreeBridge : public PlatformHelper {
public:
    RuntimePlatform GetRuntimePlatform() override { return RuntimePlatform::Android; }
};

struct ScratchFolder {
    ScratchFolder() {
        std::string pattern = (fs::temp_directory_path() / "ovfuzz-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            std::perror("ovfuzz: cannot create the scratch folder");
            std::abort();
        }
        path = pattern;
    }
    ~ScratchFolder() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

}  // namespace

const std::string& Scratch() {
    static ScratchFolder folder;
    return folder.path;
}

void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    const fs::path p(path);
    if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr || (size != 0 && std::fwrite(data, 1, size, f) != size)) {
        std::perror(("ovfuzz: cannot write " + path).c_str());
        std::abort();
    }
    std::fclose(f);
}

void WriteFile(const std::string& path, const std::string& text) {
    WriteFile(path, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

void Remove(const std::string& path) {
    std::error_code ec;
    fs::remove_all(path, ec);
}

lua_State* NewLuaState() {
    auto allocate = [](void*, void* block, std::size_t, std::size_t size) -> void* {
        if (size == 0) {
            std::free(block);
            return nullptr;
        }
        return std::realloc(block, size);
    };
    lua_State* L = lua_newstate(allocate, nullptr);
    if (L == nullptr) L = luaL_newstate();  // an interpreter that insists on its own allocator
    if (L == nullptr) std::abort();
    luaL_openlibs(L);
    return L;
}

void UseGameTree() {
    static const bool done = [] {
        const std::string data = Scratch() + "/tree/app/data";
        std::error_code ec;
        fs::create_directories(data, ec);
        engine::Application::SetDataPath(data);
        PlatformHelper::SetFactory([] { return std::make_unique<TreeBridge>(); });
        PlatformHelper::InitPlatformHelper();
        return true;
    }();
    (void)done;
}

std::string DataFile(const std::string& relative) {
    UseGameTree();
    return OVArchiveManager::GetPath(relative);
}

std::string WritableFile(const std::string& relative) {
    UseGameTree();
    return OVArchiveManager::GetWritablePath(relative);
}

void RegisterBundleTypes() {
    static const bool done = [] {
        engine::RegisterUIComponentTypes();
        engine::RegisterRenderComponentTypes();
        engine::RegisterAnimationComponentTypes();
        engine::RegisterRendererComponentTypes();
        engine::RegisterPhysicsComponentTypes();
        engine::RegisterNavigationComponentTypes();
        engine::RegisterParticleComponentTypes();
        engine::RegisterAudioSourceComponentType();
        engine::RegisterLightComponentType();
        engine::RegisterPostProcessTypes();
        engine::RegisterTimelineAssetKind();
        RegisterEffectComponentTypes();
        RegisterVoxelComponentTypes();
        RegisterShadowProjectorComponentType();
        RegisterFaceEmotionComponentTypes();
        OVAnimationConfig::RegisterTypes();
        OVCreateRole::RegisterComponentType();
        RegisterCutSceneTypes();
        OVUIManager::RegisterComponentTypes();
        // The canvases' update (which also lets go of the graphics marked for a rebuild) runs
        // from the first canvas on, as in the client, whose first scene holds canvases; without
        // it, every graphic a bundle makes would stay marked from one input to the next.
        engine::Object::DestroyImmediate(
            engine::GameObject::Create("canvas")->AddComponent<engine::Canvas>()->GetGameObject());
        return true;
    }();
    (void)done;
}

void ClearWorld() {
    std::vector<engine::GameObject*> roots;
    for (int i = 0; i < engine::SceneManager::sceneCount(); ++i)
        for (engine::GameObject* go : engine::SceneManager::GetSceneAt(i).GetRootGameObjects()) roots.push_back(go);
    if (engine::Scene* kept = engine::SceneManager::GetDontDestroyOnLoadScene())
        for (engine::GameObject* go : kept->GetRootGameObjects()) roots.push_back(go);
    for (engine::GameObject* go : roots) engine::Object::DestroyImmediate(go);
    engine::Engine::Instance().Step(1.0f / 30);
    // Assets made while the objects were (an animator's controller, a copy's run-time assets)
    // stay in the store until it is told to let go of the unused ones, as a scene change does.
    engine::AssetStore::UnloadUnusedAssets();
}

}  // namespace ovfuzz
