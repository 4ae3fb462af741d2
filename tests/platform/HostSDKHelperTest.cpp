// The SDK helper: the subclass by publisher id, the JSON state, and logs that
// never carry the account id or the token.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/OVLogManager.h"
#include "platform/HostSDKBrisel.h"
#include "platform/HostSDKHelper.h"
#include "platform/HostSDKVarnu.h"
#include "platform/PlatformHelper.h"
#include "platform/PlatformWindowsRelease.h"
#include "ui/OVUILog.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

// Reports whatever id the constructor was given as GetPlatformId. That id is the input from which
// InitHostSDKHelper picks a helper class, so a test can play a publisher without that publisher's
// real platform.
class FixedPublisher : public PlatformHelper {
public:
    explicit FixedPublisher(int id) : m_Id(id) {}
    int GetPlatformId() override { return m_Id; }

private:
    int m_Id;
};

class SdkHelper : public ::testing::Test {
protected:
    // The factory is global, so one left in place would go on building FixedPublisher bridges in
    // later tests.
    void TearDown() override { PlatformHelper::SetFactory(nullptr); }
    void Publisher(int id) {
        // The three steps depend on each other: the factory must be set before the platform helper
        // is built, and the SDK helper comes last because its class follows the id of that
        // platform helper.
        PlatformHelper::SetFactory([id] { return std::make_unique<FixedPublisher>(id); });
        PlatformHelper::InitPlatformHelper();
        HostSDKHelper::InitHostSDKHelper();
    }
};

TEST_F(SdkHelper, SubclassFollowsThePublisher) {
    struct Case {
        int id;
        // A type_info cannot be copied, so the row holds a reference. The object that typeid
        // yields lives until the program ends.
        const std::type_info& type;
    };
    // Two ids have a class of their own. 106 lies between them and still gets the base class,
    // which shows that the match is on the exact id and not on a range.
    const Case cases[] = {{105, typeid(HostSDKBrisel)},
                          {107, typeid(HostSDKVarnu)},
                          {0, typeid(HostSDKHelper)},
                          {106, typeid(HostSDKHelper)},
                          {20, typeid(HostSDKHelper)}};
    for (const Case& c : cases) {
        Publisher(c.id);
        HostSDKHelper* helper = HostSDKHelper::Instance();
        ASSERT_NE(helper, nullptr);
        // Applied to the dereferenced pointer of a polymorphic class, typeid gives the dynamic
        // type. A subclass would therefore not pass where plain HostSDKHelper is expected.
        EXPECT_EQ(typeid(*helper), c.type) << c.id;
        EXPECT_TRUE(helper->IsLogin()) << c.id;  // although nobody logged in
    }
}

TEST_F(SdkHelper, GameInfoProperties) {
    HostSDKHelper helper;
    // With no game information set yet, the caller's default comes back.
    EXPECT_EQ(helper.GetGameInfoProperty("server", "none"), "none");
    helper.SetGameInfoJson(R"({"server": "s1", "level": 12, "vip": true, "off": false, "rate": 2.5, "nothing": null,
                               "list": [1, 2]})");
    struct Case {
        const char* key;
        const char* expected;
    };
    // Text comes back without quotes, booleans as "True" or "False", and a list as compact JSON,
    // so [1, 2] reads "[1,2]". A null member counts as absent and gives the default.
    const Case cases[] = {{"server", "s1"}, {"level", "12"},  {"vip", "True"},  {"off", "False"},
                          {"rate", "2.5"},  {"missing", "d"}, {"nothing", "d"}, {"list", "[1,2]"}};
    for (const Case& c : cases) EXPECT_EQ(helper.GetGameInfoProperty(c.key, "d"), c.expected) << c.key;

    // Text that is not JSON raises and keeps what was held.
    EXPECT_THROW(helper.SetGameInfoJson("{not json"), nlohmann::json::parse_error);
    EXPECT_EQ(helper.GetGameInfoProperty("server", "d"), "s1");
    // Game information that is not an object has no members.
    helper.SetGameInfoJson("[1, 2]");
    EXPECT_EQ(helper.GetGameInfoProperty("server", "d"), "d");
}

TEST_F(SdkHelper, ProductsAreFoundByTheirIdAsText) {
    HostSDKHelper helper;
    EXPECT_FALSE(helper.GetProductsInfoByID("7").has_value());
    // The ids are a number, a text and none at all. Looking up "b" below passes over the entry
    // without goods_id and ends with no result instead of an error.
    helper.SetProductsInfoList(nlohmann::json::parse(R"([{"goods_id": 7}, {"goods_id": "a"}, {"name": "x"}])"));
    ASSERT_TRUE(helper.GetProductsInfoByID("7").has_value());
    // The entry comes back whole and unconverted: its id is still the number 7, although the
    // lookup used the text "7".
    EXPECT_EQ(*helper.GetProductsInfoByID("7"), nlohmann::json::parse(R"({"goods_id": 7})"));
    EXPECT_EQ(*helper.GetProductsInfoByID("a"), nlohmann::json::parse(R"({"goods_id": "a"})"));
    EXPECT_FALSE(helper.GetProductsInfoByID("b").has_value());
    EXPECT_FALSE(helper.GetProductsInfoByID("A").has_value());  // ordinal comparison

    // An entry that is not an object ends the walk, even with a match after it.
    helper.SetProductsInfoList(nlohmann::json::parse(R"([{"goods_id": "x"}, 5, {"goods_id": "y"}])"));
    EXPECT_TRUE(helper.GetProductsInfoByID("x").has_value());
    EXPECT_FALSE(helper.GetProductsInfoByID("y").has_value());
}

TEST_F(SdkHelper, AccountIdAndTokenNeverReachTheLog) {
    // The log has to be up before the setters run, because their lines are what is searched below.
    OVLogManager::Instance().InitUILog();
    HostSDKHelper helper;
    helper.SetUserId("user-4711");
    helper.SetToken("secret-token-99");
    helper.SetSubPlatformId(42);
    EXPECT_EQ(helper.GetUserId(), "user-4711");
    EXPECT_EQ(helper.GetToken(), "secret-token-99");
    EXPECT_EQ(helper.GetSubPlatformId(), 42);

    std::string all;
    for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines()) all += line + "\n";
    // These positive checks give the negative ones their meaning: an empty log would pass both Not
    // checks.
    EXPECT_THAT(all, HasSubstr("HostSDKHelper SetUserId:"));
    EXPECT_THAT(all, HasSubstr("HostSDKHelper SetToken:"));
    EXPECT_THAT(all, HasSubstr("HostSDKHelper SetSubPlatformId:42"));
    // Searching for a fragment also catches an id that was logged in part, such as its last four
    // digits.
    EXPECT_THAT(all, Not(HasSubstr("4711")));
    EXPECT_THAT(all, Not(HasSubstr("secret-token")));
}

// A helper that records what the desktop-release bridge forwards.
class RecordingHelper : public HostSDKHelper {
public:
    void InitSDK() override { calls.push_back("InitSDK"); }
    void Login(int type) override { calls.push_back("Login " + std::to_string(type)); }
    void Pay(const std::string& a, const std::string& b, const std::string& c, const std::string& d) override {
        calls.push_back("Pay " + a + " " + b + " " + c + " " + d);
    }
    void SdkCommand(int id, const std::string& text) override {
        calls.push_back("SdkCommand " + std::to_string(id) + " " + text);
    }
    void onKeyBack() override { calls.push_back("onKeyBack"); }
    // One entry per forwarded call, in call order: the method name, then its arguments separated
    // by spaces.
    std::vector<std::string> calls;
};

TEST_F(SdkHelper, ReleaseBridgeForwardsToTheHelper) {
    Publisher(105);
    HostSDKHelper::Instance()->SetUserId("u1");
    HostSDKHelper::Instance()->SetSubPlatformId(9);
    PlatformWindowsRelease release;
    EXPECT_EQ(release.GetUserId(), "u1");
    EXPECT_EQ(release.GetSubPlatformId(), 9);
    EXPECT_TRUE(release.IsLogin());
    release.SetGameInfoJson(R"({"zone": 3})");
    EXPECT_EQ(HostSDKHelper::Instance()->GetGameInfoProperty("zone", ""), "3");
}

TEST(ReleaseBridge, ForwardsTheSdkEntryPointsAndTheBackKeyWhateverItsFlag) {
    auto recording = std::make_unique<RecordingHelper>();
    // SetInstance takes the unique_ptr over, so this plain pointer is the way left to read the
    // record. It must not be used once the instance is replaced further down.
    RecordingHelper* helper = recording.get();
    HostSDKHelper::SetInstance(std::move(recording));
    PlatformWindowsRelease release;
    release.InitSDK();
    release.Login(2);
    release.Pay("o1", "9.99", "gems", "x");
    release.SdkCommand(1008, "bi|Launch");
    release.DidBackKeyDown(false);
    release.DidBackKeyDown(true);
    EXPECT_EQ(helper->calls, (std::vector<std::string>{"InitSDK", "Login 2", "Pay o1 9.99 gems x",
                                                       "SdkCommand 1008 bi|Launch", "onKeyBack", "onKeyBack"}));

    // Without a helper the forwarded operations answer as the base bridge does.
    HostSDKHelper::SetInstance(nullptr);
    EXPECT_EQ(release.GetUserId(), "");
    EXPECT_FALSE(release.IsLogin());
    // There is nothing to compare here: the call just has to return although no helper is there to
    // receive it.
    release.DidBackKeyDown(false);
}

}  // namespace
