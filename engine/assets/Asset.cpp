/*
 * Copies an asset through the subclass's CloneAsset, then names and registers the copy; memory
 * size adds the subclass's payload to the base figure.
 */
#include "engine/assets/Asset.h"

#include "engine/assets/AssetStore.h"

namespace engine {

std::shared_ptr<Asset> Asset::Clone() const {
    std::shared_ptr<Asset> copy = CloneAsset();
    if (!copy) return nullptr;
    copy->SetName(GetName());
    AssetStore::Add(copy);
    return copy;
}

std::int64_t Asset::GetRuntimeMemorySize() const { return Object::GetRuntimeMemorySize() + PayloadSize(); }

}  // namespace engine
