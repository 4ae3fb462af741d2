#include "fuzz/FuzzSupport.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "engine/core/Application.h"
#include "lualib/LuaApi.h"
#include "platform/PlatformHelper.h"
#include "resources/OVArchiveManager.h"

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

}  // namespace ovfuzz
