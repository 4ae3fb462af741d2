#pragma once
// Bundle object kinds beyond the reader's own, registered by name: the timeline, the
// post-processing profile, and assets of the framework (cutscene configuration) that travel in
// bundles like the engine's. A kind checks its manifest entry when a bundle is read (a fault
// refuses the bundle, as for the built-in kinds) and makes its asset when the bundle's objects
// are made; references go through the finder (this bundle's objects made so far, then every
// live asset).

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

class AssetKinds {
public:
    using Finder = std::function<std::shared_ptr<Asset>(const std::string& name)>;
    // "" when the entry is well formed, else the fault.
    using Checker = std::function<std::string(const nlohmann::json& entry)>;
    // The asset of a checked entry; null leaves the object out (with a log line).
    using Maker =
        std::function<std::shared_ptr<Asset>(const std::string& name, const nlohmann::json& entry, const Finder& find)>;
    struct Entry {
        std::string type;
        Checker check;
        Maker make;
    };

    // A later registration of the same type replaces the earlier one.
    static void Register(std::string type, Checker check, Maker make);
    static const Entry* Find(std::string_view type);
    static std::vector<std::string> Types();
};

}  // namespace engine
