#pragma once
// The asynchronous load of a bundle file; done on a later frame, with the bundle or none.

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {

class AssetBundle;

class AssetBundleCreateRequest final : public AsyncOperation {
public:
    explicit AssetBundleCreateRequest(std::string path) : m_Path(std::move(path)) {}
    // Null until done, and when the load failed (or the bundle has been unloaded since).
    AssetBundle* assetBundle() const { return m_Bundle.Get(); }
    const std::string& path() const { return m_Path; }

private:
    friend class AssetBundle;
    std::string m_Path;
    Ref<AssetBundle> m_Bundle;
};

}  // namespace engine
