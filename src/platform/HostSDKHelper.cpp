/*
 * Chooses the process's one publisher helper and keeps what the client hands it: account id,
 * token, sub-platform id and two JSON documents. InitHostSDKHelper has to run before Instance is
 * used, which returns null until a helper is stored. Both JSON lookups go through AsText, so a
 * value reads the same whether it came as a number or as a string.
 */
#include "platform/HostSDKHelper.h"

#include <charconv>
#include <cmath>

#include "core/OVLogManager.h"
#include "platform/HostSDKBrisel.h"
#include "platform/HostSDKVarnu.h"
#include "platform/PlatformHelper.h"

std::unique_ptr<HostSDKHelper> HostSDKHelper::s_instance;

void HostSDKHelper::InitHostSDKHelper() {
    PlatformHelper* bridge = PlatformHelper::Instance();
    const int platformId = bridge ? bridge->GetPlatformId() : 0;
    // Destroys the previous helper with its account, token and JSON; pointers obtained earlier
    // from Instance dangle from here on.
    s_instance.reset();
    if (platformId == 105) {
        s_instance = std::make_unique<HostSDKBrisel>();
    } else if (platformId == 107) {
        s_instance = std::make_unique<HostSDKVarnu>();
    } else {
        s_instance = std::make_unique<HostSDKHelper>();
    }
    // Called after the helper is stored, so an Init override can already reach it through
    // Instance.
    s_instance->Init();
}

void HostSDKHelper::SetUserId(const std::string& userid) {
    // The account id identifies a person: the log says that it was set, not what it is.
    OVLogManager::Instance().LogInfo("HostSDKHelper SetUserId:");
    mUserId = userid;
}

void HostSDKHelper::SetSubPlatformId(int platformId) {
    OVLogManager::Instance().LogInfo("HostSDKHelper SetSubPlatformId:" + std::to_string(platformId));
    mSubPlatformId = platformId;
}

void HostSDKHelper::SetToken(const std::string& token) {
    OVLogManager::Instance().LogInfo("HostSDKHelper SetToken:");
    mToken = token;
}

void HostSDKHelper::SetGameInfoJson(const std::string& strJson) {
    nlohmann::json parsed = nlohmann::json::parse(strJson);  // raises before anything is replaced
    GameInfoJson = std::move(parsed);
}

namespace {

// A JSON value as text: strings as themselves, numbers in decimal (the shortest
// text that reads back), booleans "True" / "False", others as JSON text.
std::string AsText(const nlohmann::json& value) {
    if (value.is_string()) return value.get<std::string>();
    if (value.is_boolean()) return value.get<bool>() ? "True" : "False";
    // Has to come before the signed test, which is true for unsigned values too and would turn
    // those above the signed 64-bit maximum negative.
    if (value.is_number_unsigned()) return std::to_string(value.get<std::uint64_t>());
    if (value.is_number_integer()) return std::to_string(value.get<std::int64_t>());
    if (value.is_number_float()) {
        const double d = value.get<double>();
        // Whole numbers below 1e15 are written as integers: 3.0 gives "3", while 2.5 goes on to
        // to_chars and gives "2.5". The bound also keeps the cast within range.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return std::to_string(static_cast<long long>(d));
        char buffer[64];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, d);
        return ec == std::errc{} ? std::string(buffer, end) : value.dump();
    }
    return value.dump();
}

}  // namespace

std::string HostSDKHelper::GetGameInfoProperty(const std::string& pKey, const std::string& defaultValue) {
    if (!GameInfoJson || !GameInfoJson->is_object()) return defaultValue;
    const auto it = GameInfoJson->find(pKey);
    if (it == GameInfoJson->end() || it->is_null()) return defaultValue;
    return AsText(*it);
}

// Takes JSON of any kind without a check; unless it is an array, GetProductsInfoByID finds
// nothing.
void HostSDKHelper::SetProductsInfoList(const nlohmann::json& productsInfoList) { ProductsInfoJson = productsInfoList; }

std::optional<nlohmann::json> HostSDKHelper::GetProductsInfoByID(const std::string& productID) {
    if (!ProductsInfoJson || !ProductsInfoJson->is_array()) return std::nullopt;
    for (const nlohmann::json& entry : *ProductsInfoJson) {
        if (!entry.is_object()) return std::nullopt;
        const auto it = entry.find("goods_id");
        // A "goods_id" of 1001 and one of "1001" both match the id "1001".
        if (it != entry.end() && !it->is_null() && AsText(*it) == productID) return entry;
    }
    return std::nullopt;
}

void HostSDKHelper::Pay(const std::string& orderNo, const std::string& price, const std::string& desc,
                        const std::string& extendInfo) {
    (void)orderNo;
    (void)price;
    (void)desc;
    (void)extendInfo;
}

void HostSDKHelper::SdkCommand(int commandid, const std::string& commandparam) {
    (void)commandid;
    (void)commandparam;
}
