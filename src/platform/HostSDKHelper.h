#pragma once
// The publisher SDK state kept on the client's side for a build whose native
// shell carries no publisher SDK: account id, login token, sub-platform id, the
// game information and product list handed over as JSON, and the SDK entry
// points, which do nothing here. One object per process, chosen by publisher id
// right after the platform bridge.
//
// The account id and the token are never written to a log.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

class HostSDKHelper {
public:
    virtual ~HostSDKHelper() = default;

    // Asks the platform bridge for the publisher id and creates a HostSDKBrisel
    // for 105, a HostSDKVarnu for 107 and a plain helper otherwise; stores it
    // and calls its Init. Without a bridge the id counts as 0.
    static void InitHostSDKHelper();
    static HostSDKHelper* Instance() { return s_instance.get(); }
    // Puts a helper in place of the stored one (null empties it); a test seam.
    static void SetInstance(std::unique_ptr<HostSDKHelper> helper) { s_instance = std::move(helper); }

    virtual void Init() {}
    virtual void SetUserId(const std::string& userid);
    virtual std::string GetUserId() { return mUserId; }
    virtual void SetSubPlatformId(int platformId);
    virtual int GetSubPlatformId() { return mSubPlatformId; }
    virtual void SetToken(const std::string& token);
    virtual std::string GetToken() { return mToken; }
    // Parses and keeps the game information; text that is not JSON raises
    // nlohmann::json::parse_error and keeps the previous value.
    virtual void SetGameInfoJson(const std::string& strJson);
    // The member of the game information as text (a string as itself, a number
    // in decimal, a boolean "True" / "False", other values as JSON text), or
    // the default when there is no such member or it is null.
    virtual std::string GetGameInfoProperty(const std::string& pKey, const std::string& defaultValue);
    virtual void SetProductsInfoList(const nlohmann::json& productsInfoList);
    // The first product whose "goods_id", read as text, equals the id; the walk
    // stops with no answer at an entry that is not an object.
    virtual std::optional<nlohmann::json> GetProductsInfoByID(const std::string& productID);
    virtual void InitSDK() {}
    virtual bool IsLogin() { return true; }
    virtual void Login(int type) { (void)type; }
    virtual void ChangeAccount() {}
    virtual void Logout() {}
    virtual void Pay(const std::string& orderNo, const std::string& price, const std::string& desc,
                     const std::string& extendInfo);
    virtual void SdkCommand(int commandid, const std::string& commandparam);
    virtual void onKeyBack() {}
    virtual std::string GetQiniuBucket() { return ""; }

protected:
    std::string mUserId;
    std::string mToken;
    int mSubPlatformId = 0;
    std::optional<nlohmann::json> GameInfoJson;
    std::optional<nlohmann::json> ProductsInfoJson;

private:
    static std::unique_ptr<HostSDKHelper> s_instance;
};
