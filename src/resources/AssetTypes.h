#pragma once
// Types every asset request shares: what kind of content a request is for (it also picks the
// memory-statistics bucket), why a load failed, and the callbacks a requester hands in. The
// callbacks are identity-carrying delegates, so a requester can detach exactly the one it gave
// (OVAssetsManager::RemoveLoad).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Object.h"

enum class AssetType : std::int32_t { Scene = 0, Actor = 1, Mount = 2, Effect = 3, UI = 4, Audio = 5, Other = 6, Live2D = 7 };

enum class LoadFailedReason : std::int32_t {
    UnknowError = 0,
    CantFindFile = 1,
    CantLoadDependTexture = 2,
    CantLoadDependShader = 3,
};

// Loaded engine objects are shared: a holder that keeps one past the callback keeps it alive.
using AssetObject = std::shared_ptr<engine::Object>;
using AssetObjects = std::vector<AssetObject>;

// (the first object of the bundle or null, the name, the request's asset type)
using LoadAction = engine::Delegate<void(const AssetObject& obj, const std::string& name, AssetType assetType)>;
// (every object of the bundle, the name, the request's asset type)
using LoadMultiAction = engine::Delegate<void(const AssetObjects& objs, const std::string& name, AssetType assetType)>;
using LoadFailedAction = engine::Delegate<void(LoadFailedReason reason, const std::string& name, AssetType assetType)>;
