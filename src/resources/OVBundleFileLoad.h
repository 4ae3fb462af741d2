#pragma once
// The asynchronous load of one bundle file from inside a routine, as the
// managers that load bundles themselves need it:
//
//   OVBundleFileLoad load;
//   co_await load.Run(path);
//   if (engine::AssetBundle* bundle = load.GetBundle()) ...
//
// Run starts the engine's asynchronous load at once and awaits its end. A load
// that cannot even start (the engine's load throws) ends at once with no bundle
// and keeps the reason.

#include <memory>
#include <string>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Routine.h"

class OVBundleFileLoad {
public:
    OVBundleFileLoad() = default;
    OVBundleFileLoad(const OVBundleFileLoad&) = delete;
    OVBundleFileLoad& operator=(const OVBundleFileLoad&) = delete;

    // Awaited as a nested routine; the object must outlive it (a local of the
    // awaiting routine does).
    engine::Routine Run(std::string path);

    // Whether the load started; false with the reason in GetError otherwise.
    bool Started() const { return m_Request != nullptr; }
    const std::string& GetError() const { return m_Error; }
    // The loaded bundle once Run has ended; null when the load failed or did
    // not start. Read it at once: the bundle may be unloaded on a later frame.
    engine::AssetBundle* GetBundle() const { return m_Request ? m_Request->assetBundle() : nullptr; }

private:
    std::shared_ptr<engine::AssetBundleCreateRequest> m_Request;
    std::string m_Error;
};
