#pragma once
// The asynchronous load of a bundle's objects; done on a later frame.

#include <memory>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Routine.h"

namespace engine {

class AssetBundleRequest final : public AsyncOperation {
public:
    // Every object of the bundle in manifest order; empty until done, and when the bundle was
    // unloaded before the load completed.
    const std::vector<std::shared_ptr<Asset>>& allAssets() const { return m_Assets; }
    // The first object, or null.
    std::shared_ptr<Asset> asset() const { return m_Assets.empty() ? nullptr : m_Assets.front(); }

private:
    friend class AssetBundle;
    std::vector<std::shared_ptr<Asset>> m_Assets;
};

}  // namespace engine
