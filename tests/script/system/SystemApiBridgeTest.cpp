// The system script functions that reach the platform bridge, called from Lua: each call
// arrives at a recording bridge as one row (operation and arguments after the script API's
// conversions) and the bridge's answer comes back to the script unchanged.

#include <gtest/gtest.h>

#include <charconv>
#include <memory>
#include <string>
#include <vector>

#include "platform/PlatformHelper.h"
#include "script/OVLuaScripteManager.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;

// Puts a recording bridge in place of the platform's and runs a table of Lua calls against it.
// Each operation appends one row of text to a vector owned by the fixture and, where it has an
// answer, returns a fixed value; Call then turns whatever the script received into text as well.
// The single test walks the table, empties the rows before each call and compares both texts with
// the expected ones. SetUp has to install the factory before it creates the bridge, and load the
// Lua helper before the first Call.
std::string Num(double v) {
    char buf[64];
    // to_chars writes the shortest text that reads back as the same number, whatever the locale,
    // so 4.99 gives "4.99". It adds no terminating zero, which is why the string is built up to
    // r.ptr.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
std::string Num(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr) + "f";
}
// The overload follows the parameter type of the operation, so a whole number without a suffix
// shows that the bridge took an int.
std::string Num(int v) { return std::to_string(v); }
std::string B(bool v) { return v ? "true" : "false"; }

// Records "Operation(arg,arg)" for every operation the system API forwards; answers with
// values a script can tell apart.
class RecordingSystemBridge : public PlatformHelper {
public:
    // Keeps only the address and does not own the vector, which must therefore live for as long as
    // operations are recorded.
    explicit RecordingSystemBridge(std::vector<std::string>* rows) : m_Rows(rows) {}

    // The comma operator runs Row first, drops its void result and returns the value on the right.
    // The operations with an answer below are all written this way.
    bool IsLogin() override { return Row("IsLogin()"), true; }
    bool IsFacebookLogin() override { return Row("IsFacebookLogin()"), true; }
    // An operation without an answer only records; the script must then receive no result, which
    // the table writes as "".
    void Login(int type) override { Row("Login(" + Num(type) + ")"); }
    void Logout() override { Row("Logout()"); }
    void ChangeAccount() override { Row("ChangeAccount()"); }
    void Pay(const std::string& a, const std::string& b, const std::string& c, const std::string& d) override {
        Row("Pay(" + a + "," + b + "," + c + "," + d + ")");
    }
    std::string GetUserId() override { return Row("GetUserId()"), "uid-1"; }
    std::string GetToken() override { return Row("GetToken()"), "tok"; }
    std::string GetPayToken() override { return Row("GetPayToken()"), "paytok"; }
    std::string GetPf() override { return Row("GetPf()"), "pf"; }
    std::string GetPfKey() override { return Row("GetPfKey()"), "pfkey"; }
    // The whole-number answers in this class are all different (107, 9, 4, 321 and 11 to 16), so
    // an answer taken from the wrong operation changes the result text.
    int GetPlatformId() override { return Row("GetPlatformId()"), 107; }
    int GetSubPlatformId() override { return Row("GetSubPlatformId()"), 9; }
    // The answer repeats the key, which ties the result to the argument: 'channel' gives
    // "m:channel", and a missing key gives "m:".
    std::string GetMetaDataString(const std::string& k) override { return Row("GetMetaDataString(" + k + ")"), "m:" + k; }
    std::string GetDeviceInfo(int t) override { return Row("GetDeviceInfo(" + Num(t) + ")"), "info" + Num(t); }
    int GetAccountType() override { return Row("GetAccountType()"), 4; }
    // A text handed to the scripts ends at its first zero character.
    std::string GetUserName() override { return Row("GetUserName()"), std::string("na\0me", 5); }

    void StartVoice(const std::string& f) override { Row("StartVoice(" + f + ")"); }
    void CancelVoice() override { Row("CancelVoice()"); }
    void FinishVoice() override { Row("FinishVoice()"); }
    void PlayVoice(const std::string& f) override { Row("PlayVoice(" + f + ")"); }
    void StopPlayVoice() override { Row("StopPlayVoice()"); }
    void SetPlayVoiceVolume(float v) override { Row("SetPlayVoiceVolume(" + Num(v) + ")"); }
    void SetVoiceGain(float v) override { Row("SetVoiceGain(" + Num(v) + ")"); }

    // Rows do not escape commas: the single text '100,200' gives PhoneVibrate(100,200), which
    // reads like two arguments.
    void PhoneVibrate(const std::string& p) override { Row("PhoneVibrate(" + p + ")"); }
    // 0.75 is exact in binary, so widening it to Lua's number type keeps the text "0.75".
    float GetBatteryPercent() override { return Row("GetBatteryPercent()"), 0.75f; }
    void OnTalkingDataEvent(const std::string& e) override { Row("OnTalkingDataEvent(" + e + ")"); }
    // All five parameters are texts, so the compiler would accept a swapped pair. The table passes
    // five different values, and a swap would show in the row.
    void ShareMsg(const std::string& a, const std::string& t, const std::string& c, const std::string& i,
                  const std::string& u) override {
        Row("ShareMsg(" + a + "," + t + "," + c + "," + i + "," + u + ")");
    }
    void SdkCommand(int id, const std::string& p) override { Row("SdkCommand(" + Num(id) + "," + p + ")"); }
    void UtilsCommand(int id, const std::string& p) override { Row("UtilsCommand(" + Num(id) + "," + p + ")"); }
    // The script function is CS_SetRoleGameInfo, with the words in another order. Rows use the
    // bridge's spelling, here and wherever the two names differ.
    void SetGameRoleInfo(const std::string& i) override { Row("SetGameRoleInfo(" + i + ")"); }
    void SetGameInfoJson(const std::string& i) override { Row("SetGameInfoJson(" + i + ")"); }
    // Both amounts are doubles, so 4.99 and 500.25 appear in the row without a suffix.
    void OnChargeRequest(const std::string& o, const std::string& iap, double amount, const std::string& type,
                         double virtualAmount) override {
        Row("OnChargeRequest(" + o + "," + iap + "," + Num(amount) + "," + type + "," + Num(virtualAmount) + ")");
    }
    void OnChargeSuccess(const std::string& o) override { Row("OnChargeSuccess(" + o + ")"); }
    void CreateRole(const std::string& i) override { Row("CreateRole(" + i + ")"); }
    void EnterWorld(const std::string& i) override { Row("EnterWorld(" + i + ")"); }
    void GenPhoto(int t) override { Row("GenPhoto(" + Num(t) + ")"); }
    void UploadPhoto(const std::string& p, const std::string& s, const std::string& t) override {
        Row("UploadPhoto(" + p + "," + s + "," + t + ")");
    }
    void OpenFacebook(const std::string& u) override { Row("OpenFacebook(" + u + ")"); }
    int GetVersionCode() override { return Row("GetVersionCode()"), 321; }
    void SetEnableLebianDownloadFullResState(bool e) override { Row("SetEnableLebianDownloadFullResState(" + B(e) + ")"); }
    bool canLebianDownloadFullRes() override { return Row("canLebianDownloadFullRes()"), true; }
    void SendFacebookGraphRequest(const std::string& m, const std::string& r) override {
        Row("SendFacebookGraphRequest(" + m + "," + r + ")");
    }
    void AddNotification(int id, const std::string& t, const std::string& c, int d, int r) override {
        Row("AddNotification(" + Num(id) + "," + t + "," + c + "," + Num(d) + "," + Num(r) + ")");
    }
    void DelNotification(int id) override { Row("DelNotification(" + Num(id) + ")"); }
    void ClearAllNotifications() override { Row("ClearAllNotifications()"); }
    void DidBackKeyDown(bool did) override { Row("DidBackKeyDown(" + B(did) + ")"); }
    // The only boolean answer that is false. The others return true, so both values are seen to
    // reach the script.
    bool IsCPUArch64() override { return Row("IsCPUArch64()"), false; }
    // Both arguments return in the answer: ('k', 7) gives "k=7", which shows that the number had
    // become text before it reached the bridge.
    std::string GetSDKData(const std::string& k, const std::string& p) override {
        return Row("GetSDKData(" + k + "," + p + ")"), k + "=" + p;
    }

    // This operation has no CS_ prefix on the bridge, while the other voice room operations below
    // keep it, so their expected rows differ in the same way.
    int GcloudVoiceInit(const std::string& id, const std::string& key) override {
        return Row("GcloudVoiceInit(" + id + "," + key + ")"), 11;
    }
    int CS_GcloudVoiceSetMode(int m) override { return Row("CS_GcloudVoiceSetMode(" + Num(m) + ")"), 12; }
    int CS_GcloudVoiceQuitRoom(const std::string& r) override { return Row("CS_GcloudVoiceQuitRoom(" + r + ")"), 13; }
    int CS_GcloudVoiceJoinTeamRoom(const std::string& r, int t) override {
        return Row("CS_GcloudVoiceJoinTeamRoom(" + r + "," + Num(t) + ")"), 14;
    }
    int CS_GcloudVoiceJoinNationalRoom(const std::string& r, int role, int t) override {
        return Row("CS_GcloudVoiceJoinNationalRoom(" + r + "," + Num(role) + "," + Num(t) + ")"), 15;
    }
    int CS_GcloudVoiceFunction(int c) override { return Row("CS_GcloudVoiceFunction(" + Num(c) + ")"), 16; }

    // The three purchase getters take the same kind of argument, so the prefix tells which one
    // answered: 'o1' gives json:o1, sig:o1 or pid:o1.
    std::string GetPurchaseJson(const std::string& o) override { return Row("GetPurchaseJson(" + o + ")"), "json:" + o; }
    std::string GetPurchaseSignature(const std::string& o) override {
        return Row("GetPurchaseSignature(" + o + ")"), "sig:" + o;
    }
    std::string GetPurchaseProductId(const std::string& o) override {
        return Row("GetPurchaseProductId(" + o + ")"), "pid:" + o;
    }
    void ConsumePurchase(const std::string& t) override { Row("ConsumePurchase(" + t + ")"); }
    void RequestProducts(const std::string& p) override { Row("RequestProducts(" + p + ")"); }
    // Has no parameter, so the 'x' that the table passes from Lua cannot show up in the row.
    void RefreshPurchase() override { Row("RefreshPurchase()"); }

    void PlayCG() override { Row("PlayCG()"); }
    void ShowGameNotice() override { Row("ShowGameNotice()"); }
    void AgreeProtocol() override { Row("AgreeProtocol()"); }
    void SelectServerName() override { Row("SelectServerName()"); }
    void FirstInputRoleName() override { Row("FirstInputRoleName()"); }
    void InAppReview() override { Row("InAppReview()"); }
    std::string GetAppBuildCode() override { return Row("GetAppBuildCode()"), "b77"; }
    std::string GetSdkChannelType() override { return Row("GetSdkChannelType()"), "chan"; }
    bool IsVelkar() override { return Row("IsVelkar()"), true; }

private:
    // Appends in call order and never merges, so an operation reached twice leaves two rows.
    void Row(std::string row) { m_Rows->push_back(std::move(row)); }
    std::vector<std::string>* m_Rows;
};

// Shows what a call returned: texts quoted, everything else by tostring, comma-separated.
constexpr const char* kShow = R"(
function __show(...)
    local out = {}
    for i = 1, select('#', ...) do
        local v = select(i, ...)
        out[#out + 1] = type(v) == 'string' and ('"' .. v .. '"') or tostring(v)
    end
    return table.concat(out, ',')
end
)";

// The fixture and the bridge share rows through the address given in the factory, so a test reads
// what was recorded without asking the bridge for it.
class SystemApiBridge : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda captures this fixture and hands out the address of its rows, so the factory
        // may be used only while the fixture exists.
        PlatformHelper::SetFactory([this] { return std::make_unique<RecordingSystemBridge>(&rows); });
        // Creates the bridge through the factory set just above; in the other order the calls
        // would not arrive at the recorder.
        PlatformHelper::InitPlatformHelper();
        OVLuaScripteManager::Instance().Init();
        // Defines the global function __show in the running host, so it has to follow Init.
        ScriptTree::Run(kShow);
    }

    // Runs one call and returns what the script got back.
    std::string Call(const std::string& call) {
        // The call is the last argument of __show, so Lua passes on all its results, and
        // select('#') counts nil ones too. No result gives "", a single nil gives "nil", the
        // number 4 gives 4 and the text '4' gives the same digit in quotes.
        ScriptTree::Run("__out = __show(" + call + ")");
        return ScriptTree::Global("__out");
    }

    ScriptTree tree;  // made first: its bridge factory is replaced above
    std::vector<std::string> rows;
};

// One forwarded call with both sides of its outcome. An empty results field means that nothing was
// returned; an empty text would show as a pair of quotes.
struct BridgeCase {
    const char* call;     // Lua expression
    const char* row;      // what the bridge was asked
    const char* results;  // what the script got back
};

const BridgeCase kBridgeCases[] = {
    // Login, account and publisher features.
    {"CS_LoginSDK(3.9)", "Login(3)", ""},
    {"CS_LoginSDK(-2.7)", "Login(-2)", ""},  // truncated toward zero
    {"CS_LoginSDK('4')", "Login(4)", ""},    // a numeric text counts as its number
    {"CS_IsLoginSDK()", "IsLogin()", "true"},
    {"CS_IsFacebookLogin()", "IsFacebookLogin()", "true"},
    {"CS_Logout()", "Logout()", ""},
    {"CS_ChangeAccount()", "ChangeAccount()", ""},
    {"CS_GetPlatformId()", "GetPlatformId()", "107"},
    {"CS_GetSubPlatformId()", "GetSubPlatformId()", "9"},
    {"CS_GetSdkChannelType()", "GetSdkChannelType()", "\"chan\""},
    {"CS_IsVelkar()", "IsVelkar()", "true"},
    {"CS_GetSdkUserId()", "GetUserId()", "\"uid-1\""},
    {"CS_GetSdkToken()", "GetToken()", "\"tok\""},
    {"CS_GetSdkPayToken()", "GetPayToken()", "\"paytok\""},
    {"CS_GetSdkPf()", "GetPf()", "\"pf\""},
    {"CS_GetSdkPfKey()", "GetPfKey()", "\"pfkey\""},
    {"CS_GetSdkAccountType()", "GetAccountType()", "4"},
    {"CS_GetSdkUserName()", "GetUserName()", "\"na\""},
    {"CS_GetMetaDataString('channel')", "GetMetaDataString(channel)", "\"m:channel\""},
    {"CS_GetMetaDataString()", "GetMetaDataString()", "\"m:\""},  // a missing text is no text
    {"CS_GetSDKData('k', 7)", "GetSDKData(k,7)", "\"k=7\""},        // a number gives its text
    {"CS_SdkCommand(97, '')", "SdkCommand(97,)", ""},
    {"CS_SdkCommand(9999.5, 'x')", "SdkCommand(9999,x)", ""},  // an id no command list names
    {"CS_UtilsCommand(3, 'copy')", "UtilsCommand(3,copy)", ""},
    {"CS_SetRoleGameInfo('r')", "SetGameRoleInfo(r)", ""},
    {"CS_SetGameInfoJson('{}')", "SetGameInfoJson({})", ""},
    {"CS_CreateRole('c')", "CreateRole(c)", ""},
    {"CS_EnterWorld('w')", "EnterWorld(w)", ""},
    {"CS_DidBackKeyDown(0)", "DidBackKeyDown(true)", ""},  // 0 is true
    {"CS_DidBackKeyDown(false)", "DidBackKeyDown(false)", ""},
    {"CS_DidBackKeyDown()", "DidBackKeyDown(false)", ""},
    {"CS_PlayCG()", "PlayCG()", ""},
    {"CS_ShowGameNotice()", "ShowGameNotice()", ""},
    {"CS_AgreeProtocol()", "AgreeProtocol()", ""},
    {"CS_SelectServerName()", "SelectServerName()", ""},
    {"CS_FirstInputRoleName()", "FirstInputRoleName()", ""},
    {"CS_InAppReview()", "InAppReview()", ""},
    {"CS_SetEnableLebianDownloadFullResState(1)", "SetEnableLebianDownloadFullResState(true)", ""},
    {"CS_CanLebianDownloadFullRes()", "canLebianDownloadFullRes()", "true"},
    // Payments and store purchases.
    {"CS_Pay('o1', '6.00', 'gems', 'x')", "Pay(o1,6.00,gems,x)", ""},
    {"CS_OnChargeRequest('o1', 'iap.gems', 4.99, 'USD', 500.25)", "OnChargeRequest(o1,iap.gems,4.99,USD,500.25)", ""},
    {"CS_OnChargeSuccess('o1')", "OnChargeSuccess(o1)", ""},
    {"CS_GetPurchaseJson('o1')", "GetPurchaseJson(o1)", "\"json:o1\""},
    {"CS_GetPurchaseSignature('o1')", "GetPurchaseSignature(o1)", "\"sig:o1\""},
    {"CS_GetPurchaseProductId('o1')", "GetPurchaseProductId(o1)", "\"pid:o1\""},
    {"CS_ConsumePurchase('t')", "ConsumePurchase(t)", ""},
    {"CS_RequestProducts('[1]')", "RequestProducts([1])", ""},
    {"CS_RefreshPurchase('x')", "RefreshPurchase()", ""},  // its argument is ignored
    // Analytics, sharing and social.
    {"CS_OnTalkingDataEvent('ev')", "OnTalkingDataEvent(ev)", ""},
    {"CS_ShareMsg('a', 't', 'c', 'i.png', 'u')", "ShareMsg(a,t,c,i.png,u)", ""},
    {"CS_OpenFacebook('fb')", "OpenFacebook(fb)", ""},
    {"CS_SendFacebookGraphRequest('GET', 'me')", "SendFacebookGraphRequest(GET,me)", ""},
    // Voice chat rooms: the SDK's result code comes back.
    {"CS_GcloudVoiceInit('app', 'key')", "GcloudVoiceInit(app,key)", "11"},
    {"CS_GcloudVoiceSetMode(2.9)", "CS_GcloudVoiceSetMode(2)", "12"},
    {"CS_GcloudVoiceJoinTeamRoom('team', 5000)", "CS_GcloudVoiceJoinTeamRoom(team,5000)", "14"},
    {"CS_GcloudVoiceJoinNationalRoom('land', 1, 3000)", "CS_GcloudVoiceJoinNationalRoom(land,1,3000)", "15"},
    {"CS_GcloudVoiceQuitRoom('team')", "CS_GcloudVoiceQuitRoom(team)", "13"},
    {"CS_GcloudVoiceFunction(8)", "CS_GcloudVoiceFunction(8)", "16"},
    // Recorded voice messages.
    {"CS_StartVoice('v.amr')", "StartVoice(v.amr)", ""},
    {"CS_FinishVoice()", "FinishVoice()", ""},
    {"CS_CancelVoice()", "CancelVoice()", ""},
    {"CS_PlayVoice('v.amr')", "PlayVoice(v.amr)", ""},
    {"CS_StopPlayVoice('x')", "StopPlayVoice()", ""},
    {"CS_SetPlayVoiceVolume(0.3)", "SetPlayVoiceVolume(0.3f)", ""},  // narrowed to single precision
    {"CS_SetVoiceGain(1.5)", "SetVoiceGain(1.5f)", ""},
    // Device.
    {"CS_PhoneVibrate('100,200')", "PhoneVibrate(100,200)", ""},
    {"CS_GetBatteryPercent()", "GetBatteryPercent()", "0.75"},
    {"CS_GetDeviceInfo(2)", "GetDeviceInfo(2)", "\"info2\""},
    {"CS_IsCPUArch64()", "IsCPUArch64()", "false"},
    // Application.
    {"CS_GetVersionCode()", "GetVersionCode()", "321"},
    {"CS_GetAppBuildCode()", "GetAppBuildCode()", "\"b77\""},
    // Notifications and photos.
    {"CS_AddNotification(4, 'title', 'body', 3600.9, 1)", "AddNotification(4,title,body,3600,1)", ""},
    {"CS_DelNotification(4)", "DelNotification(4)", ""},
    {"CS_ClearAllNotifications()", "ClearAllNotifications()", ""},
    {"CS_GenPhoto(1)", "GenPhoto(1)", ""},
    {"CS_UploadPhoto('p.jpg', '/s', 'tk')", "UploadPhoto(p.jpg,/s,tk)", ""},
};

TEST_F(SystemApiBridge, EachCallReachesTheBridgeOnceAndItsAnswerComesBack) {
    for (const BridgeCase& c : kBridgeCases) {
        // All cases share one bridge and one host. Without this, the rows of earlier cases would
        // remain and the comparison would fail from the second case on.
        rows.clear();
        // Has to come before the check of rows, because Call is what makes the bridge record.
        EXPECT_EQ(Call(c.call), c.results) << c.call;
        // Comparing the whole vector checks the count as well: a call that reached the bridge
        // twice, or asked it something else on the way, would fail even with the right first row.
        EXPECT_EQ(rows, std::vector<std::string>{c.row}) << c.call;
    }
}

}  // namespace
