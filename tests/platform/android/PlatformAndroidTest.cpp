// The Android bridge against a recording native side: what it calls (target,
// method, argument types and values, result type), what it does with the
// answers, and the folder layout of an Android installation.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/OVLogManager.h"
#include "engine/core/Application.h"
#include "engine/native/RecordingNativeSide.h"
#include "platform/PlatformAndroid.h"
#include "tests/support/TempDir.h"
#include "ui/OVUILog.h"

namespace {

using engine::NativeObject;
using engine::NativeType;
using engine::NativeValue;
using engine::RecordingNativeSide;
using ::testing::HasSubstr;

// The class names come from the bridge and the recording side themselves, while the method names
// in the tests are spelled out. A renamed method therefore fails a test, but a changed class
// constant is simply followed.
const std::string kActivity = RecordingNativeSide::DefaultActivityClass;
const std::string kVoice = PlatformAndroid::VoiceManagerClass;
const std::string kCommon = PlatformAndroid::CommonClass;
const std::string kPicture = PlatformAndroid::PictureManagerClass;
const std::string kPermission = PlatformAndroid::PermissionManagerClass;
const std::string kIAB = PlatformAndroid::IABManagerClass;
const std::string kReview = PlatformAndroid::ReviewManagerClass;

// The std::string is built explicitly, so the value holds a text and does not depend on how a
// character pointer would convert.
NativeValue T(const char* s) { return NativeValue(std::string(s)); }
// An int on the Android side has 32 bits, so the width is spelled out here. The type matters
// because the comparison of arguments includes it.
NativeValue I(int v) { return NativeValue(std::int32_t{v}); }

// Used for failure messages: it lists the types and not the values, since a wrong type is hard to
// spot when the printed values look alike. An empty list gives "()".
std::string Describe(const std::vector<NativeValue>& args) {
    std::string out = "(";
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (i) out += ", ";
        out += engine::NativeTypeName(engine::NativeTypeOf(args[i]));
    }
    return out + ")";
}

class AndroidBridge : public ::testing::Test {
protected:
    // The answer for getDataPath has to be registered before a bridge is initialised, because Init
    // asks for it and builds its folders from it. The log must also be up by then, as ErrorLines
    // reads back what Init wrote.
    void SetUp() override {
        m_Tree.MakeDir("data");
        m_Tree.MakeDir("apk/assets");
        engine::Application::SetStreamingAssetsPath(S);
        auto native = std::make_unique<RecordingNativeSide>();
        // The pointer is taken before ownership moves to the engine. It stays usable until
        // TearDown replaces the native side.
        side = native.get();
        side->AddAnswer(kActivity, "getDataPath", DataDir);
        engine::SetNative(std::move(native));
        OVLogManager::Instance().InitUILog();
    }
    void TearDown() override {
        // The native side and the streaming assets path are global to the engine, so both are put
        // back; otherwise the next test would start with this fixture's folders and answers.
        engine::SetNative(nullptr);
        engine::Application::ResetForTests();
    }

    // A bridge after Init, with the calls of Init cleared.
    std::unique_ptr<PlatformAndroid> Started() {
        // Init alone makes eight calls, so a check such as "exactly one call" would fail without
        // the clearing. Clearing drops the calls but keeps the registered answers and failures.
        // Whatever Init itself should meet has to be registered before this method is called.
        auto bridge = std::make_unique<PlatformAndroid>();
        bridge->Init();
        side->ClearCalls();
        return bridge;
    }

    std::vector<std::string> ErrorLines() const {
        std::vector<std::string> errors;
        // A line counts as an error if the word ERROR stands anywhere in it. The log's order is
        // kept, so tests can expect the first failure at index 0.
        for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines()) {
            if (line.find("ERROR") != std::string::npos) errors.push_back(line);
        }
        return errors;
    }

    void Make(const std::string& absolute, bool asFolder = false) {
        // The path must lie below the temporary folder; its prefix and one slash are cut off. With
        // the folder "/tmp/t" (6 characters), "/tmp/t/data/ui/a.bundle" is cut at 7 and leaves
        // "data/ui/a.bundle". A path no longer than the folder's own makes substr throw.
        const std::string relative = absolute.substr(m_Tree.Path().size() + 1);
        if (asFolder) {
            m_Tree.MakeDir(relative);
        } else {
            // The content does not matter, because the path rules ask whether a file exists and
            // not what is in it.
            m_Tree.WriteFile(relative, "x");
        }
    }

    // Must stay declared before DataDir and S: members are initialised in the order of their
    // declaration, and both are built from this folder.
    ovtest::TempDir m_Tree;
    // This one ends in a slash and S does not, which is why the expectations write DataDir + name
    // but S + "/" + name.
    const std::string DataDir = m_Tree.Join("data") + "/";
    const std::string S = m_Tree.Join("apk/assets");
    // Not owned: the engine holds the object, and this pointer serves to add answers and read the
    // recorded calls.
    RecordingNativeSide* side = nullptr;
};

TEST_F(AndroidBridge, InitFindsTheActivityItsFoldersAndTheSingletonsInOrder) {
    PlatformAndroid bridge;
    bridge.Init();
    struct Row {
        // The kind tells how the Android side was reached: "field" for reading a field, "call" for
        // a method on an object, "static" for a method on a class.
        std::string kind, cls, method;
    };
    // The activity has to come first, since getDataPath is called on it. The last two singletons
    // are the ones that may be missing, so a failure there leaves the other managers already
    // found.
    const std::vector<Row> expected = {
        {"field", engine::kAndroidPlayerClass, "currentActivity"},
        {"call", kActivity, "getDataPath"},
        {"static", kVoice, "getInstance"},
        {"static", kCommon, "getInstance"},
        {"static", kPicture, "getInstance"},
        {"static", kPermission, "getInstance"},
        {"static", kIAB, "getInstance"},
        {"static", kReview, "getInstance"},
    };
    const auto& calls = side->Calls();
    // An assertion and not an expectation, because the loop below indexes the calls by the length
    // of the expected list.
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(calls[i].kind, expected[i].kind) << i;
        EXPECT_EQ(calls[i].className, expected[i].cls) << i;
        EXPECT_EQ(calls[i].method, expected[i].method) << i;
        EXPECT_TRUE(calls[i].args.empty()) << i;
    }
    EXPECT_EQ(bridge.DataDir(), DataDir);
    EXPECT_EQ(bridge.PatchFolder(), DataDir + "patchfiles/");
    EXPECT_EQ(bridge.GetRuntimePlatform(), PlatformHelper::RuntimePlatform::Android);
    EXPECT_TRUE(ErrorLines().empty());
}

TEST_F(AndroidBridge, PatchFolderGetsOneSeparator) {
    // A slash at the end is kept, a missing one is added, and an empty data path gets none, so
    // that "patchfiles/" does not turn into a path from the root.
    const struct {
        std::string data, patch;
    } cases[] = {{"/d/", "/d/patchfiles/"}, {"/d", "/d/patchfiles/"}, {"", "patchfiles/"}};
    for (const auto& c : cases) {
        // The latest answer for a method replaces the earlier one, including that of SetUp. Each
        // round needs a new bridge, because the data path is read during Init.
        side->AddAnswer(kActivity, "getDataPath", c.data);
        PlatformAndroid bridge;
        bridge.Init();
        EXPECT_EQ(bridge.PatchFolder(), c.patch) << c.data;
    }
}

TEST_F(AndroidBridge, EveryOperationCallsTheAndroidSideAsDeclared) {
    auto bridge = Started();
    struct Row {
        const char* name;
        // The generic lambdas in the table get their parameter type from this signature, so each
        // of them works on a PlatformAndroid.
        std::function<void(PlatformAndroid&)> op;
        std::string target;
        const char* method;
        std::vector<NativeValue> args;
        NativeType result;
    };
    // Each row names one bridge operation and the single native call it must make. Five Android
    // names are not just the C++ name with a small first letter: loadAssetFile, assetFileExist,
    // genPicture, uploadPhotoToCloud and launchReviewFlow. A new operation that calls the Android
    // side belongs here as well.
    const std::vector<Row> rows = {
        {"CheckUpdate", [](auto& b) { b.CheckUpdate(); }, kActivity, "checkUpdate", {}, NativeType::Bool},
        {"InitSDK", [](auto& b) { b.InitSDK(); }, kActivity, "initSDK", {}, NativeType::Void},
        {"EnterHost", [](auto& b) { b.EnterHost(); }, kActivity, "enterHost", {}, NativeType::Void},
        {"CompleteLoadRes", [](auto& b) { b.CompleteLoadRes(); }, kActivity, "completeLoadRes", {}, NativeType::Void},
        {"IsLogin", [](auto& b) { b.IsLogin(); }, kActivity, "isLogin", {}, NativeType::Bool},
        {"IsFacebookLogin", [](auto& b) { b.IsFacebookLogin(); }, kActivity, "isFacebookLogin", {}, NativeType::Bool},
        {"Login", [](auto& b) { b.Login(3); }, kActivity, "login", {I(3)}, NativeType::Void},
        {"Logout", [](auto& b) { b.Logout(); }, kActivity, "logout", {}, NativeType::Void},
        {"ChangeAccount", [](auto& b) { b.ChangeAccount(); }, kActivity, "changeAccount", {}, NativeType::Void},
        {"Pay",
         [](auto& b) { b.Pay("o", "1.99", "d", "e"); },
         kActivity,
         "pay",
         {T("o"), T("1.99"), T("d"), T("e")},
         NativeType::Void},
        {"GetUserId", [](auto& b) { b.GetUserId(); }, kActivity, "getUserId", {}, NativeType::String},
        {"GetAccountType", [](auto& b) { b.GetAccountType(); }, kActivity, "getAccountType", {}, NativeType::Int},
        {"GetToken", [](auto& b) { b.GetToken(); }, kActivity, "getToken", {}, NativeType::String},
        {"GetPayToken", [](auto& b) { b.GetPayToken(); }, kActivity, "getPayToken", {}, NativeType::String},
        {"GetPf", [](auto& b) { b.GetPf(); }, kActivity, "getPf", {}, NativeType::String},
        {"GetPfKey", [](auto& b) { b.GetPfKey(); }, kActivity, "getPfKey", {}, NativeType::String},
        {"GetPlatformId", [](auto& b) { b.GetPlatformId(); }, kActivity, "getPlatformId", {}, NativeType::Int},
        {"GetSubPlatformId", [](auto& b) { b.GetSubPlatformId(); }, kActivity, "getSubPlatformId", {}, NativeType::Int},
        {"SdkCommand",
         [](auto& b) { b.SdkCommand(1008, "appsflyer|Firstopen"); },
         kActivity,
         "sdkCommand",
         {I(1008), T("appsflyer|Firstopen")},
         NativeType::Void},
        {"OnTalkingDataEvent",
         [](auto& b) { b.OnTalkingDataEvent("H3D_2InitSDK"); },
         kActivity,
         "onTalkingDataEvent",
         {T("H3D_2InitSDK")},
         NativeType::Void},
        {"SendFacebookGraphRequest",
         [](auto& b) { b.SendFacebookGraphRequest("GET", "me"); },
         kActivity,
         "sendFacebookGraphRequest",
         {T("GET"), T("me")},
         NativeType::Void},
        {"GetSDKData",
         [](auto& b) { b.GetSDKData("k", "p"); },
         kActivity,
         "getSDKData",
         {T("k"), T("p")},
         NativeType::String},
        {"DidBackKeyDown",
         [](auto& b) { b.DidBackKeyDown(true); },
         kActivity,
         "didBackKeyDown",
         {NativeValue(true)},
         NativeType::Void},
        {"PlayCG", [](auto& b) { b.PlayCG(); }, kActivity, "playCG", {}, NativeType::Void},
        {"ShowGameNotice", [](auto& b) { b.ShowGameNotice(); }, kActivity, "showGameNotice", {}, NativeType::Void},
        {"AgreeProtocol", [](auto& b) { b.AgreeProtocol(); }, kActivity, "agreeProtocol", {}, NativeType::Void},
        {"SelectServerName",
         [](auto& b) { b.SelectServerName(); },
         kActivity,
         "selectServerName",
         {},
         NativeType::Void},
        {"FirstInputRoleName",
         [](auto& b) { b.FirstInputRoleName(); },
         kActivity,
         "firstInputRoleName",
         {},
         NativeType::Void},
        {"GetSdkChannelType",
         [](auto& b) { b.GetSdkChannelType(); },
         kActivity,
         "getSdkChannelType",
         {},
         NativeType::String},
        {"IsVelkar", [](auto& b) { b.IsVelkar(); }, kActivity, "isVelkar", {}, NativeType::Bool},
        {"StartVoice", [](auto& b) { b.StartVoice("v.amr"); }, kVoice, "startVoice", {T("v.amr")}, NativeType::Void},
        {"CancelVoice", [](auto& b) { b.CancelVoice(); }, kVoice, "cancelVoice", {}, NativeType::Void},
        {"FinishVoice", [](auto& b) { b.FinishVoice(); }, kVoice, "finishVoice", {}, NativeType::Void},
        {"PlayVoice", [](auto& b) { b.PlayVoice("v.amr"); }, kVoice, "playVoice", {T("v.amr")}, NativeType::Void},
        {"StopPlayVoice", [](auto& b) { b.StopPlayVoice(); }, kVoice, "stopPlayVoice", {}, NativeType::Void},
        {"SetPlayVoiceVolume",
         [](auto& b) { b.SetPlayVoiceVolume(0.5f); },
         kVoice,
         "setPlayVoiceVolume",
         {NativeValue(0.5f)},
         NativeType::Void},
        {"SetVoiceGain",
         [](auto& b) { b.SetVoiceGain(1.5f); },
         kVoice,
         "setVoiceGain",
         {NativeValue(1.5f)},
         NativeType::Void},
        {"UtilsCommand",
         [](auto& b) { b.UtilsCommand(4, "p"); },
         kCommon,
         "utilsCommand",
         {I(4), T("p")},
         NativeType::Void},
        {"GetMetaDataString",
         [](auto& b) { b.GetMetaDataString("CHANNEL"); },
         kCommon,
         "getMetaDataString",
         {T("CHANNEL")},
         NativeType::String},
        {"GetDeviceInfo", [](auto& b) { b.GetDeviceInfo(2); }, kCommon, "getDeviceInfo", {I(2)}, NativeType::String},
        {"PhoneVibrate",
         [](auto& b) { b.PhoneVibrate("100,200"); },
         kCommon,
         "phoneVibrate",
         {T("100,200")},
         NativeType::Void},
        {"GetBatteryPercent",
         [](auto& b) { b.GetBatteryPercent(); },
         kCommon,
         "getBatteryPercent",
         {},
         NativeType::Float},
        {"GetAlbumPath", [](auto& b) { b.GetAlbumPath(); }, kCommon, "getAlbumPath", {}, NativeType::String},
        {"SaveFileToAlbum",
         [](auto& b) { b.SaveFileToAlbum("/t.png"); },
         kCommon,
         "saveFileToAlbum",
         {T("/t.png")},
         NativeType::Void},
        // The url has no place in the Android side's four-text method.
        {"ShareMsg",
         [](auto& b) { b.ShareMsg("a", "t", "c", "i.png", "http://u"); },
         kCommon,
         "shareMsg",
         {T("a"), T("t"), T("c"), T("i.png")},
         NativeType::Void},
        {"SetGameRoleInfo",
         [](auto& b) { b.SetGameRoleInfo("r"); },
         kCommon,
         "setGameRoleInfo",
         {T("r")},
         NativeType::Void},
        {"SetGameInfoJson",
         [](auto& b) { b.SetGameInfoJson("{}"); },
         kCommon,
         "setGameInfoJson",
         {T("{}")},
         NativeType::Void},
        {"OnChargeRequest",
         [](auto& b) { b.OnChargeRequest("o", "iap", 4.99, "USD", 500.0); },
         kCommon,
         "onChargeRequest",
         {T("o"), T("iap"), NativeValue(4.99), T("USD"), NativeValue(500.0)},
         NativeType::Void},
        {"OnChargeSuccess",
         [](auto& b) { b.OnChargeSuccess("o"); },
         kCommon,
         "onChargeSuccess",
         {T("o")},
         NativeType::Void},
        {"OpenFacebook",
         [](auto& b) { b.OpenFacebook("fb://x"); },
         kCommon,
         "openFacebook",
         {T("fb://x")},
         NativeType::Void},
        {"GetVersionCode", [](auto& b) { b.GetVersionCode(); }, kCommon, "getVersionCode", {}, NativeType::Int},
        {"SetEnableLebianDownloadFullResState",
         [](auto& b) { b.SetEnableLebianDownloadFullResState(false); },
         kCommon,
         "setEnableLebianDownloadFullResState",
         {NativeValue(false)},
         NativeType::Void},
        {"canLebianDownloadFullRes",
         [](auto& b) { b.canLebianDownloadFullRes(); },
         kCommon,
         "canLebianDownloadFullRes",
         {},
         NativeType::Bool},
        {"AddNotification",
         [](auto& b) { b.AddNotification(7, "t", "c", 60, 1); },
         kCommon,
         "addNotification",
         {I(7), T("t"), T("c"), I(60), I(1)},
         NativeType::Void},
        {"DelNotification",
         [](auto& b) { b.DelNotification(7); },
         kCommon,
         "delNotification",
         {I(7)},
         NativeType::Void},
        {"ClearAllNotifications",
         [](auto& b) { b.ClearAllNotifications(); },
         kCommon,
         "clearAllNotifications",
         {},
         NativeType::Void},
        {"IsCPUArch64", [](auto& b) { b.IsCPUArch64(); }, kCommon, "isCPUArch64", {}, NativeType::Bool},
        {"GetSystemLanguage",
         [](auto& b) { b.GetSystemLanguage(); },
         kCommon,
         "getSystemLanguage",
         {},
         NativeType::String},
        {"LoadFileByNativeApi",
         [](auto& b) { b.LoadFileByNativeApi("jar:file:///a.apk!/assets/x"); },
         kCommon,
         "loadAssetFile",
         {T("jar:file:///a.apk!/assets/x")},
         NativeType::Bytes},
        {"IsAssetFileExist",
         [](auto& b) { b.IsAssetFileExist("x"); },
         kCommon,
         "assetFileExist",
         {T("x")},
         NativeType::Bool},
        {"SetBrightness",
         [](auto& b) { b.SetBrightness(0.25f); },
         kCommon,
         "setBrightness",
         {NativeValue(0.25f)},
         NativeType::Void},
        {"SetResetRes", [](auto& b) { b.SetResetRes(); }, kCommon, "setResetRes", {}, NativeType::Bool},
        {"GenPhoto", [](auto& b) { b.GenPhoto(1); }, kPicture, "genPicture", {I(1)}, NativeType::Void},
        {"UploadPhoto",
         [](auto& b) { b.UploadPhoto("/p.png", "up/p", "tok"); },
         kPicture,
         "uploadPhotoToCloud",
         {T("/p.png"), T("up/p"), T("tok")},
         NativeType::Void},
        // The permission asked about goes along.
        {"HasPermission",
         [](auto& b) { b.HasPermission("android.permission.RECORD_AUDIO"); },
         kPermission,
         "hasPermission",
         {T("android.permission.RECORD_AUDIO")},
         NativeType::Bool},
        {"ReqPermission",
         [](auto& b) { b.ReqPermission("android.permission.CAMERA"); },
         kPermission,
         "reqPermission",
         {T("android.permission.CAMERA")},
         NativeType::Void},
        {"GetPurchaseJson",
         [](auto& b) { b.GetPurchaseJson("o"); },
         kIAB,
         "getPurchaseJson",
         {T("o")},
         NativeType::String},
        {"GetPurchaseSignature",
         [](auto& b) { b.GetPurchaseSignature("o"); },
         kIAB,
         "getPurchaseSignature",
         {T("o")},
         NativeType::String},
        {"GetPurchaseProductId",
         [](auto& b) { b.GetPurchaseProductId("o"); },
         kIAB,
         "getPurchaseProductId",
         {T("o")},
         NativeType::String},
        {"ConsumePurchase",
         [](auto& b) { b.ConsumePurchase("tok"); },
         kIAB,
         "consumePurchase",
         {T("tok")},
         NativeType::Void},
        {"RefreshPurchase", [](auto& b) { b.RefreshPurchase(); }, kIAB, "refreshPurchase", {}, NativeType::Void},
        {"InAppReview", [](auto& b) { b.InAppReview(); }, kReview, "launchReviewFlow", {}, NativeType::Void},
    };
    for (const Row& row : rows) {
        // Starting each row from an empty record makes the count below also prove that the
        // operation makes no second call.
        side->ClearCalls();
        row.op(*bridge);
        const auto& calls = side->Calls();
        // A wrong count ends the whole test here, since calls[0] would not exist if the operation
        // had called nothing.
        ASSERT_EQ(calls.size(), 1u) << row.name;
        const auto& call = calls[0];
        EXPECT_EQ(call.kind, "call") << row.name;
        EXPECT_EQ(call.className, row.target) << row.name;
        EXPECT_EQ(call.method, row.method) << row.name;
        // Zero would mean no object. The call has to go to the activity or to one of the
        // singletons that Init stored.
        EXPECT_NE(call.object, 0) << row.name;
        // Values compare with their types, so this checks the signature as well.
        EXPECT_EQ(call.args, row.args) << row.name << ": " << Describe(call.args) << " instead of "
                                       << Describe(row.args);
        // The bridge states the result type it expects along with the call. Asking for a text
        // where the method returns bytes would be a different signature, even with the same name
        // and arguments.
        EXPECT_EQ(call.resultType, row.result) << row.name << ": " << engine::NativeTypeName(call.resultType);
    }
}

TEST_F(AndroidBridge, LeftToTheBaseBridgeNothingIsCalled) {
    auto bridge = Started();
    EXPECT_EQ(bridge->GetUserName(), "");
    bridge->CreateRole("r");
    bridge->EnterWorld("w");
    bridge->RequestProducts("[]");
    EXPECT_EQ(bridge->GcloudVoiceInit("a", "k"), 0);
    EXPECT_EQ(bridge->CS_GcloudVoiceSetMode(1), 0);
    EXPECT_EQ(bridge->CS_GcloudVoiceFunction(2), 0);
    // The name passed in plays no part in the answer: "x" still gives the packaged root with a
    // slash at its end.
    EXPECT_EQ(bridge->GetStreamAssetsPath("x"), S + "/");
    // This is what tells base behaviour apart from a native call that happened to return an empty
    // or zero answer.
    EXPECT_TRUE(side->Calls().empty());
}

TEST_F(AndroidBridge, AnswersAreConvertedBack) {
    side->AddAnswer(kActivity, "isLogin", true);
    side->AddAnswer(kActivity, "getUserId", std::string("u-1"));
    side->AddAnswer(kActivity, "getToken", std::monostate{});  // null
    // The numeric answers are deliberately wider than what the getters return: 64-bit integers for
    // the ids and a double for the battery. The bridge has to bring them back to int and float
    // without changing the value.
    side->AddAnswer(kActivity, "getPlatformId", std::int64_t{107});
    side->AddAnswer(kCommon, "getBatteryPercent", 0.75);
    side->AddAnswer(kCommon, "getVersionCode", std::int64_t{31});
    side->AddAnswer(kPermission, "hasPermission", false);
    // The answers are registered first, which works because Started clears the calls and not the
    // answers.
    auto bridge = Started();
    EXPECT_TRUE(bridge->IsLogin());
    EXPECT_EQ(bridge->GetUserId(), "u-1");
    EXPECT_EQ(bridge->GetToken(), "");  // an absent text reads as ""
    EXPECT_EQ(bridge->GetPlatformId(), 107);
    EXPECT_FLOAT_EQ(bridge->GetBatteryPercent(), 0.75f);
    EXPECT_EQ(bridge->GetVersionCode(), 31);
    EXPECT_FALSE(bridge->HasPermission("android.permission.CAMERA"));
    EXPECT_FALSE(bridge->CheckUpdate());  // unanswered: the neutral false keeps the boot in state 0
}

TEST_F(AndroidBridge, PackagedFilesAreCopiedOrAbsent) {
    auto bridge = Started();
    EXPECT_FALSE(bridge->LoadFileByNativeApi("jar:file:///a.apk!/assets/none").has_value());  // null
    // The zero byte shows that the copy does not stop as a C string would, and 0xff that bytes
    // above 127 arrive unchanged.
    side->AddAnswer(kCommon, "loadAssetFile", engine::NativeBytes{0x00, 0x41, 0xff});
    const auto bytes = bridge->LoadFileByNativeApi("jar:file:///a.apk!/assets/x");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(*bytes, (PlatformHelper::Bytes{0x00, 0x41, 0xff}));
    side->AddAnswer(kCommon, "loadAssetFile", engine::NativeBytes{});
    const auto empty = bridge->LoadFileByNativeApi("jar:file:///a.apk!/assets/e");
    ASSERT_TRUE(empty.has_value());  // an empty array is not an absent one
    EXPECT_TRUE(empty->empty());
}

TEST_F(AndroidBridge, AppBuildCodeReadsThePackageInfo) {
    side->AddAnswer(kActivity, "getPackageName", std::string("com.orvane.game"));
    // No class is named for this answer. The field is read from the object that getPackageInfo
    // handed out, not from a class known to this fixture.
    side->AddAnswer(std::nullopt, "versionCode", std::int64_t{2041});
    auto bridge = Started();
    // The build code takes four steps: the package manager and the package name from the activity,
    // the package info from the manager, then the field versionCode. The number 2041 is returned
    // as text.
    EXPECT_EQ(bridge->GetAppBuildCode(), "2041");
    const auto& calls = side->Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].method, "getPackageManager");
    EXPECT_EQ(calls[0].className, kActivity);
    EXPECT_EQ(calls[0].resultType, NativeType::Object);
    EXPECT_EQ(calls[1].method, "getPackageName");
    EXPECT_EQ(calls[2].kind, "call");
    EXPECT_EQ(calls[2].className, "android.content.pm.PackageManager");
    EXPECT_EQ(calls[2].method, "getPackageInfo");
    // The second argument is the flags parameter of Android's getPackageInfo; 0 asks for no
    // additional data.
    EXPECT_EQ(calls[2].args, (std::vector<NativeValue>{T("com.orvane.game"), I(0)}));
    EXPECT_EQ(calls[3].kind, "field");
    EXPECT_EQ(calls[3].className, "android.content.pm.PackageInfo");
    EXPECT_EQ(calls[3].method, "versionCode");

    // A null package name is passed on as null.
    side->AddAnswer(kActivity, "getPackageName", std::monostate{});
    side->ClearCalls();
    bridge->GetAppBuildCode();
    // The calls were cleared just before, so index 2 is again getPackageInfo in the same chain of
    // four.
    EXPECT_EQ(side->Calls()[2].args, (std::vector<NativeValue>{std::monostate{}, I(0)}));
}

TEST_F(AndroidBridge, MissingOptionalManagersAreLoggedAndSkipped) {
    // Both failures have to be in place before Init, because that is where the singletons are
    // fetched.
    side->AddFailure(kIAB, "getInstance", "java.lang.ClassNotFoundException: com.tarnwick.utils.MyIABManager");
    side->AddFailure(kReview, "getInstance", "java.lang.ClassNotFoundException: com.tarnwick.utils.MyReviewManager");
    auto bridge = std::make_unique<PlatformAndroid>();
    ASSERT_NO_THROW(bridge->Init());
    const auto errors = ErrorLines();
    // The count also shows that a failure at the billing manager does not end Init: the review
    // manager after it is still tried and logged in its turn.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_THAT(errors[0], HasSubstr("init com.tarnwick.utils.MyIABManager failed"));
    EXPECT_THAT(errors[1], HasSubstr("init com.tarnwick.utils.MyReviewManager failed"));

    side->ClearCalls();
    // Without its manager a text getter answers "" and a command does nothing. The check after
    // these calls makes sure that none of them is sent to a null object instead.
    EXPECT_EQ(bridge->GetPurchaseJson("o"), "");
    EXPECT_EQ(bridge->GetPurchaseSignature("o"), "");
    EXPECT_EQ(bridge->GetPurchaseProductId("o"), "");
    bridge->ConsumePurchase("t");
    bridge->RefreshPurchase();
    bridge->InAppReview();
    EXPECT_TRUE(side->Calls().empty());
    // The rest of the bridge works.
    bridge->InitSDK();
    EXPECT_EQ(side->Calls().size(), 1u);
}

TEST_F(AndroidBridge, RequiredPartsOfTheShellMustBeThere) {
    // Unlike the billing and review managers, this one is required, so its failure is not caught
    // and leaves Init as an exception.
    side->AddFailure(kCommon, "getInstance", "java.lang.ClassNotFoundException: com.tarnwick.utils.Common");
    PlatformAndroid bridge;
    EXPECT_THROW(bridge.Init(), engine::NativeError);
    // It stops there: the later singletons are not asked for.
    EXPECT_EQ(side->Calls().back().className, kCommon);
    // A call that fails is still recorded, together with its error text. That is why the failed
    // getInstance is the last entry.
    EXPECT_EQ(side->Calls().back().error, "java.lang.ClassNotFoundException: com.tarnwick.utils.Common");
}

TEST_F(AndroidBridge, OtherFailuresReachTheCaller) {
    // Init does not call pay, so the bridge starts normally and the failure shows up when the
    // operation is used.
    side->AddFailure(kActivity, "pay", "java.lang.NoSuchMethodError: pay");
    auto bridge = Started();
    EXPECT_THROW(bridge->Pay("o", "p", "d", "e"), engine::NativeError);
    // Calls on a shell that handed out no activity fail as well, rather than reaching nothing.
    side->AddAnswer(engine::kAndroidPlayerClass, "currentActivity", std::monostate{});
    // A second bridge is needed because the activity is looked up during Init, and the first
    // bridge has that behind it.
    PlatformAndroid orphan;
    EXPECT_THROW(orphan.Init(), engine::NativeError);  // getDataPath on a null activity
}

TEST_F(AndroidBridge, PathTable) {
    auto bridge = Started();
    // The name mixes capitals and a backslash on purpose. The bridge turns it into lower case with
    // forward slashes, so "UI\\Main.Bundle" must come out as "ui/main.bundle" in each path below.
    const std::string r = "UI\\Main.Bundle";
    const std::string n = "ui/main.bundle";
    const std::string D = DataDir;
    // Nothing in the data folder yet: the packaged copies answer.
    EXPECT_EQ(bridge->GetPath(r), S + "/" + n);
    EXPECT_EQ(bridge->GetTestServerPath(r), S + "/" + n);
    EXPECT_EQ(bridge->GetUpdatePath(r), D + n);  // no "autoupdate/" folder on Android
    EXPECT_EQ(bridge->GetTestServerUpdatePath(r), D + "testserver/" + n);
    EXPECT_EQ(bridge->GetPatchPath(r), D + "patchfiles/" + n);
    EXPECT_EQ(bridge->GetBundlePath(r), S + "/" + n);
    EXPECT_EQ(bridge->GetTestServerBundlePath(r), S + "/" + n);
    EXPECT_EQ(bridge->GetWritablePath(r), D + n);  // the same file as the update copy
    // An empty name gives the data folder itself, with its slash.
    EXPECT_EQ(bridge->GetWritablePath(""), D);
    // The base rules over the Android operations.
    EXPECT_EQ(bridge->GetTestServerPatchPath(r), S + "/patchfiles/" + n);
    EXPECT_EQ(bridge->GetBundlePathWithoutWWW(r), S + "/" + n);
    EXPECT_EQ(bridge->GetTestServerBundlePathWithoutWWW(r), S + "/" + n);

    // The updater's copy shadows the packaged one.
    Make(D + n);
    EXPECT_EQ(bridge->GetPath(r), D + n);
    EXPECT_EQ(bridge->GetBundlePath(r), D + n);
    EXPECT_EQ(bridge->GetTestServerPath(r), D + n);  // no test-server copy: the normal one
}

TEST_F(AndroidBridge, BundleCopiesAreTakenInOrder) {
    auto bridge = Started();
    struct Case {
        // For each of the two copies: a file of that name, a folder of that name, or neither.
        bool updateFile, updateDir, patchFile, patchDir;
        const char* expected;
    };
    // The order is update copy, patch copy, package. Only a file counts as a copy: in the fourth
    // row the update name is a folder, so the patch file is taken, and in the fifth both names are
    // folders, so the package answers.
    const Case cases[] = {
        {true, false, true, false, "update"},    {false, false, true, false, "patch"},
        {false, false, false, false, "package"}, {false, true, true, false, "patch"},
        {false, true, false, true, "package"},   {true, false, false, true, "update"},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Each row uses a name of its own, so the files made for earlier rows cannot answer for
        // it. Row 1 asks for "Bundles/B1.bundle" and creates "bundles/b1.bundle", the spelling the
        // bridge looks for.
        const std::string r = "Bundles/B" + std::to_string(i) + ".bundle";
        const std::string n = "bundles/b" + std::to_string(i) + ".bundle";
        const std::string update = DataDir + n;
        const std::string patch = DataDir + "patchfiles/" + n;
        if (c.updateFile || c.updateDir) Make(update, c.updateDir);
        if (c.patchFile || c.patchDir) Make(patch, c.patchDir);
        const std::string e = c.expected;
        // Translates the word in the table into the full path, since the folders are not known
        // until the test runs.
        EXPECT_EQ(bridge->GetBundlePath(r), e == "update" ? update : e == "patch" ? patch : S + "/" + n) << i;
    }
}

TEST_F(AndroidBridge, TestServerCopies) {
    auto bridge = Started();
    const std::string info = "gameconfig/localinfo.xml";
    // The server list falls back to the packaged test-server copy, any other file to the normal copy.
    EXPECT_EQ(bridge->GetTestServerPath(info), S + "/testserver/" + info);
    EXPECT_EQ(bridge->GetTestServerPath("gameconfig/other.xml"), S + "/gameconfig/other.xml");
    // Compared before normalising: another spelling is just another file.
    EXPECT_EQ(bridge->GetTestServerPath("GameConfig/LocalInfo.xml"), S + "/" + info);
    Make(DataDir + "testserver/" + info);
    // Once it exists, the copy in the data folder goes before the packaged test-server copy that
    // answered above.
    EXPECT_EQ(bridge->GetTestServerPath(info), DataDir + "testserver/" + info);

    // A test-server bundle: its update copy, else the normal packaged bundle (no patch copy).
    Make(DataDir + "patchfiles/ui/t.bundle");
    // The patch copy made just before is there to be ignored; GetBundlePath, the normal lookup,
    // would have taken it.
    EXPECT_EQ(bridge->GetTestServerBundlePath("ui/t.bundle"), S + "/ui/t.bundle");
    Make(DataDir + "testserver/ui/t.bundle");
    EXPECT_EQ(bridge->GetTestServerBundlePath("ui/t.bundle"), DataDir + "testserver/ui/t.bundle");
}

}  // namespace
