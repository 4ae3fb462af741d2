#pragma once
// The base of every object an asset bundle holds (textures, sprites, materials, shaders, clips,
// text, fonts, prefabs). Assets are shared: the AssetStore, the bundle that loaded them, the
// components that use them and the holders that keep them all share ownership, while weak
// handles (Ref) read as null once the asset is destroyed.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Object.h"

namespace engine {

class Asset : public Object {
public:
    // Path of the bundle this asset was loaded from; "" for an asset made at run time.
    const std::string& GetBundlePath() const { return m_BundlePath; }

    // A run-time copy (not persistent, no bundle) registered with the AssetStore.
    std::shared_ptr<Asset> Clone() const;

    // The object's record plus the data it carries (pixels, samples, bytes).
    std::int64_t GetRuntimeMemorySize() const override;

protected:
    explicit Asset(std::string name) : Object(std::move(name)) {}
    // The copy itself, of the same kind; Clone registers it.
    virtual std::shared_ptr<Asset> CloneAsset() const = 0;
    // Bytes of data beyond the object's record.
    virtual std::int64_t PayloadSize() const { return 0; }

private:
    friend class AssetBundle;
    void MarkLoaded(const std::string& bundlePath) {
        m_BundlePath = bundlePath;
        SetPersistent(true);
    }
    std::string m_BundlePath;
};

}  // namespace engine
