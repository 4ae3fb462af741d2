#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/OVLogManager.h"
#include "engine/core/Application.h"
#include "platform/PlatformHelper.h"
#include "tests/support/TempDir.h"
#include "ui/OVUILanguage.h"
#include "ui/OVUILog.h"
#include "update/OVAutoUpdateString.h"
#include "update/OVUpdateConfig.h"
#include "update/OVUserConfig.h"

namespace {

using RP = PlatformHelper::RuntimePlatform;
using ::testing::HasSubstr;
using ::testing::Not;

class TreeBridge : public PlatformHelper {
public:
    TreeBridge(RP platform, int publisher) : m_Platform(platform), m_Publisher(publisher) {}
    RP GetRuntimePlatform() override { return m_Platform; }
    int GetPlatformId() override { return m_Publisher; }

private:
    RP m_Platform;
    int m_Publisher;
};

const std::string kHeader = "<!--servercfg-->";

// A game tree under a temporary folder: the data root is the folder itself, the update folder
// "autoupdate/" below it and the writable folder "Orvane/resource/".
class ConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Tree.MakeDir("app/data");
        engine::Application::SetDataPath(m_Tree.Join("app/data"));
        OVLogManager::Instance().InitUILog();
        UseBridge(RP::Android);
    }

    void TearDown() override {
        PlatformHelper::SetFactory(nullptr);
        engine::Application::ResetForTests();
    }

    void UseBridge(RP platform, int publisher = 0) {
        PlatformHelper::SetFactory([=] { return std::make_unique<TreeBridge>(platform, publisher); });
        PlatformHelper::InitPlatformHelper();
    }

    void WriteUserConfig(const std::string& content) { m_Tree.WriteFile("Orvane/resource/tempdata/user.cfg", content); }

    static std::string Logs() {
        std::string all;
        for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines()) all += line + "\n";
        return all;
    }

    ovtest::TempDir m_Tree;
};

// ---------------------------------------------------------------- header check

TEST_F(ConfigTest, HeaderCheck) {
    struct Case {
        std::string content;
        bool passes;
    };
    const std::vector<Case> cases = {
        {kHeader + "<table/>", true},
        {kHeader, true},
        {"<!--SERVERCFG--><update/>", true},
        {"<!--ServerCfg-->", true},
        {" " + kHeader, false},
        {"\xEF\xBB\xBF" + kHeader, false},
        {"<!--servercfg->", false},
        {"<!-- servercfg -->", false},
        {"<table/>", false},
        {"", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string name = "h" + std::to_string(n++) + ".cfg";
        m_Tree.WriteFile(name, c.content);
        EXPECT_EQ(OVUpdateConfig::CheckFile(m_Tree.Join(name)), c.passes) << "[" << c.content << "]";
    }
    EXPECT_FALSE(OVUpdateConfig::CheckFile(""));
    EXPECT_THAT(Logs(), HasSubstr("AssetsManager::CheckFile(), File Name Error"));
    EXPECT_FALSE(OVUpdateConfig::CheckFile(m_Tree.Join("none.cfg")));
    EXPECT_THAT(Logs(),
                HasSubstr("AssetsManager::CheckFile(), File does not existed! File: " + m_Tree.Join("none.cfg")));
    EXPECT_FALSE(OVUpdateConfig::CheckFile(m_Tree.Join("app")));
}

// ---------------------------------------------------------------- localinfo.xml

const char* kThreeElements = R"(<root>
  <local><version>1</version></local>
  <local16><version>16</version></local16>
  <local7><version>7</version></local7>
</root>)";

TEST_F(ConfigTest, LocalInfoElementByUserConfigThenPublisher) {
    m_Tree.WriteFile("gameconfig/localinfo.xml", kThreeElements);
    struct Case {
        const char* userConfig;  // nullptr: no file
        int publisher;
        bool parses;
        int version;
    };
    const std::vector<Case> cases = {
        {nullptr, 0, true, 1},
        {nullptr, 16, true, 16},
        {"LocalInfoPlatform \"7\"\n", 16, true, 7},
        {"LocalInfoPlatform \"0\"\n", 16, true, 16},
        {"LocalInfoPlatform \"\"\n", 0, true, 1},
        {"LocalInfoPlatform \"7\"\n", 0, true, 7},
        {nullptr, 99, false, 0},
    };
    for (const Case& c : cases) {
        if (c.userConfig) {
            WriteUserConfig(c.userConfig);
        } else {
            std::remove(m_Tree.Join("Orvane/resource/tempdata/user.cfg").c_str());
        }
        OVUpdateConfig config;
        config.m_Platform = c.publisher;
        EXPECT_EQ(config.ParseLocalInfo(), c.parses) << c.publisher << " " << (c.userConfig ? c.userConfig : "-");
        EXPECT_EQ(config.m_iCurVersion, c.version) << c.publisher;
    }
    EXPECT_THAT(Logs(), HasSubstr("ParseLocalInfo Failed! Can not find platform in localinfo.xml. Platform: 99"));
}

TEST_F(ConfigTest, LocalInfoAddressesAndLocalhost) {
    m_Tree.WriteFile("gameconfig/localinfo.xml", R"(<root><local>
        <ServerlistURL>http://localhost:8080/cfg</ServerlistURL>
        <AnnouncementURL>http://cdn.example/ann</AnnouncementURL>
        <UpdateInfoURL1>http://localhost/upd</UpdateInfoURL1>
        <version>12</version>
        <IsBigVersion>1</IsBigVersion>
    </local></root>)");
    OVUpdateConfig config;
    EXPECT_EQ(config.m_strLanTestAddress, "127.0.0.1");
    ASSERT_TRUE(config.ParseLocalInfo());
    EXPECT_EQ(config.m_strServerListUrl, "http://127.0.0.1:8080/cfg/server.cfg");
    EXPECT_EQ(config.m_strAnnouncementUrl, "http://cdn.example/ann/announcement.cfg");
    EXPECT_EQ(config.m_strUpdateInfoUrl, "http://127.0.0.1/upd/12/updateinfo.xml");
    EXPECT_EQ(config.m_iCurVersion, 12);
    EXPECT_TRUE(config.m_bBigVersion);
    EXPECT_EQ(config.m_strServerListTempPath, m_Tree.Join("app/data") + "/../../autoupdate/gameconfig/server.cfgtmp");
    EXPECT_EQ(config.m_strUpdateInfoPath, m_Tree.Join("app/data") + "/../../autoupdate/updateinfo.xml");
    EXPECT_THAT(Logs(), HasSubstr("IsBigVersion: True"));
    EXPECT_THAT(Logs(), HasSubstr("UpdateInfoUrl: http://127.0.0.1/upd/12/updateinfo.xml"));

    config.m_strLanTestAddress = "10.0.0.5";
    ASSERT_TRUE(config.ParseLocalInfo());
    EXPECT_EQ(config.m_strServerListUrl, "http://10.0.0.5:8080/cfg/server.cfg");
}

TEST_F(ConfigTest, NumberedServers) {
    const std::string full = R"(<version>3</version>
        <UpdateInfoURL_1>http://localhost/a</UpdateInfoURL_1><ServerlistURL_1>http://a/s</ServerlistURL_1>
        <AnnouncementURL_1>http://a/n</AnnouncementURL_1>
        <UpdateInfoURL_2>http://b/u</UpdateInfoURL_2><ServerlistURL_2>http://b/s</ServerlistURL_2>
        <AnnouncementURL_2>http://b/n</AnnouncementURL_2>)";
    m_Tree.WriteFile("gameconfig/localinfo.xml", "<root><local>" + full + "</local></root>");
    OVUpdateConfig config;
    ASSERT_TRUE(config.ParseLocalInfo());
    ASSERT_EQ(config.m_MultiCdnLocalInfoList.size(), 2u);
    EXPECT_EQ(config.m_MultiCdnLocalInfoList[0].strUpdateInfoUrl, "http://127.0.0.1/a/3/updateinfo.xml");
    EXPECT_EQ(config.m_MultiCdnLocalInfoList[0].strServerListUrl, "http://a/s/server.cfg");
    EXPECT_EQ(config.m_MultiCdnLocalInfoList[1].strAnnouncementUrl, "http://b/n/announcement.cfg");
    // The download targets are known without single addresses.
    EXPECT_THAT(config.m_strAnnouncementTempPath, HasSubstr("autoupdate/gameconfig/announcement.cfgtmp"));

    struct Case {
        std::string extra;
        const char* why;
    };
    const std::vector<Case> failing = {
        {"<UpdateInfoURL_4>http://d/u</UpdateInfoURL_4>", "a gap at 3"},
        {"<UpdateInfoURL_2000000000>http://d/u</UpdateInfoURL_2000000000>", "a huge number"},
        {"<UpdateInfoURL_3>http://c/u</UpdateInfoURL_3><ServerlistURL_3>http://c/s</ServerlistURL_3>",
         "no announcement"},
    };
    for (const Case& c : failing) {
        m_Tree.WriteFile("gameconfig/localinfo.xml", "<root><local>" + full + c.extra + "</local></root>");
        EXPECT_FALSE(config.ParseLocalInfo()) << c.why;
        EXPECT_TRUE(config.m_MultiCdnLocalInfoList.empty()) << c.why;
    }
    EXPECT_THAT(Logs(),
                HasSubstr("ParseLocalInfo Failed! Have Empty Info ServerListUrl:  AnnouncementUrl:  UpdateInfoUrl: "));

    // A suffix that is no number counts as 0 and adds no server.
    m_Tree.WriteFile("gameconfig/localinfo.xml",
                     "<root><local>" + full + "<UpdateInfoURL_x>u</UpdateInfoURL_x></local></root>");
    EXPECT_TRUE(config.ParseLocalInfo());
    EXPECT_EQ(config.m_MultiCdnLocalInfoList.size(), 2u);
}

TEST_F(ConfigTest, LocalInfoThatCannotBeUsed) {
    struct Case {
        std::string content;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"", "ParseLocalInfo Failed! LocalInfoFile doesn't exist or file is empty!"},
        {"<root><local><version>twelve</version></local></root>", "version is not a number"},
        {"<root><local><IsBigVersion>yes</IsBigVersion></local></root>", "IsBigVersion is not a number"},
        {"<root><local>", "ParseLocalInfo Failed!"},
        {"<!-- only a comment -->", "ParseLocalInfo Failed!"},
    };
    for (const Case& c : cases) {
        m_Tree.WriteFile("gameconfig/localinfo.xml", c.content);
        OVUpdateConfig config;
        EXPECT_FALSE(config.ParseLocalInfo()) << c.content;
        EXPECT_THAT(Logs(), HasSubstr(c.error)) << c.content;
    }
}

TEST_F(ConfigTest, DesktopsPreferTheUpdateCopyOfLocalInfo) {
    m_Tree.WriteFile("gameconfig/localinfo.xml", "<root><local><version>1</version></local></root>");
    m_Tree.WriteFile("autoupdate/gameconfig/localinfo.xml", "<root><local><version>2</version></local></root>");
    for (RP platform : {RP::WindowsPlayer, RP::WindowsEditor, RP::WindowsRelease, RP::Android}) {
        UseBridge(platform);
        OVUpdateConfig config;
        ASSERT_TRUE(config.ParseLocalInfo());
        EXPECT_EQ(config.m_iCurVersion, 2) << static_cast<int>(platform);
    }
}

// ---------------------------------------------------------------- server.cfg

TEST_F(ConfigTest, ServerList) {
    const std::string body = R"(<table><splashskip androidwork="1" ioswork="0" winwork="1"/>
        <iosreview value="1"/><androidreview value="0"/><other value="1"/></table>)";
    m_Tree.WriteFile("autoupdate/gameconfig/server.cfg", kHeader + body);
    struct Case {
        RP platform;
        bool splashStops;
    };
    for (const Case& c : {Case{RP::Android, true}, Case{RP::IPhonePlayer, false}, Case{RP::WindowsRelease, true}}) {
        UseBridge(c.platform);
        OVUpdateConfig config;
        config.m_bAndroidReview = true;
        int stops = 0;
        config.onStopSplash = [&stops] { ++stops; };
        ASSERT_TRUE(config.ParseServerListInfo());
        EXPECT_EQ(stops, c.splashStops ? 1 : 0) << static_cast<int>(c.platform);
        EXPECT_TRUE(config.m_bIOSReview);
        EXPECT_FALSE(config.m_bAndroidReview);
    }

    UseBridge(RP::Android);
    OVUpdateConfig config;
    m_Tree.WriteFile("autoupdate/gameconfig/server.cfg", body);
    EXPECT_FALSE(config.ParseServerListInfo());
    EXPECT_THAT(Logs(), HasSubstr("ParseServerListInfo failded! File: "));
    m_Tree.WriteFile("autoupdate/gameconfig/server.cfg", kHeader + "<servers/>");
    EXPECT_FALSE(config.ParseServerListInfo());
    EXPECT_THAT(Logs(), HasSubstr("ParseServerListInfo Failed! servercfg Has no node!"));
}

// ---------------------------------------------------------------- updateinfo.xml

class UpdateInfoTest : public ConfigTest {
protected:
    void TearDown() override {
        // Back to a single language for whatever runs next in this process.
        SetMultipleLanguages(false);
        ConfigTest::TearDown();
    }

    void SetUp() override {
        ConfigTest::SetUp();
        SetMultipleLanguages(false);
    }

    void SetMultipleLanguages(bool on) {
        m_Tree.WriteFile("gameconfig/language.cfg", std::string("<language enable=\"1\" enablemultiplanguage=\"") +
                                                        (on ? "1" : "0") + "\" majorlanguage=\"chs\"/>");
        OVUILanguage::Instance().InitLanguageConfig();
        ASSERT_EQ(OVUILanguage::Instance().MultipleLanguageEnable(), on);
    }

    bool Parse(OVUpdateConfig& config, const std::string& content) {
        config.m_strUpdateInfoPath = m_Tree.Join("autoupdate/updateinfo.xml");
        m_Tree.WriteFile("autoupdate/updateinfo.xml", content);
        return config.ParseUpdateInfo();
    }
};

TEST_F(UpdateInfoTest, OneKindOfPackageTagsByLanguageSetting) {
    const std::string content = kHeader + R"(<update><version>5</version>
        <PatchName>plain.zip</PatchName><PatchURL>http://localhost/plain.zip</PatchURL><MD5>AAAA</MD5>
        <PatchName_chs>chs.zip</PatchName_chs><PatchURL_chs>http://cdn/chs.zip</PatchURL_chs><MD5_chs>BBBB</MD5_chs>
        </update>)";
    struct Case {
        bool multiple;
        RP platform;
        std::string file, url, md5;
    };
    const std::vector<Case> cases = {
        {false, RP::Android, "plain.zip", "http://127.0.0.1/plain.zip", "AAAA"},
        {true, RP::Android, "chs.zip", "http://cdn/chs.zip", "BBBB"},
        {true, RP::WindowsRelease, "plain.zip", "http://127.0.0.1/plain.zip", "AAAA"},
    };
    for (const Case& c : cases) {
        SetMultipleLanguages(c.multiple);
        UseBridge(c.platform);
        OVUpdateConfig config;
        ASSERT_TRUE(Parse(config, content));
        EXPECT_EQ(config.m_iUpdateVersion, 5);
        EXPECT_EQ(config.m_strPatchFile, c.file);
        EXPECT_EQ(config.m_strPatchUrl, c.url);
        EXPECT_EQ(config.m_strPatchMD5, c.md5);
        EXPECT_EQ(config.m_strPatchFilePath, m_Tree.Join("app/data") + "/../../autoupdate/" + c.file);
    }
}

TEST_F(UpdateInfoTest, UnusableUpdateInfo) {
    OVUpdateConfig config;
    // A later tag overwrites an earlier one.
    ASSERT_TRUE(Parse(config, kHeader + "<update><PatchName>a.zip</PatchName><PatchName>b.zip</PatchName></update>"));
    EXPECT_EQ(config.m_strPatchFile, "b.zip");

    struct Case {
        std::string content;
        std::string error;
    };
    const std::vector<Case> cases = {
        {"<update><version>1</version></update>", "ParseUpdateInfo failded! Check update info file error! File: "},
        {kHeader + "<table/>", "ParseUpdateInfo Failed! LoadInfoFile Has no node!"},
        {kHeader + "<update><version>v2</version></update>", "ParseUpdateInfo Failed! version is not a number: v2"},
        {kHeader + "<update><PatchName>../../evil.zip</PatchName></update>", "Patch file name refused: ../../evil.zip"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(Parse(config, c.content)) << c.content;
        EXPECT_THAT(Logs(), HasSubstr(c.error)) << c.content;
    }
}

// ---------------------------------------------------------------- user.cfg

TEST_F(ConfigTest, UserConfigLineRules) {
    struct Case {
        const char* content;  // nullptr: no file
        bool testServer;
        std::string platform;
        int resolution;
    };
    const std::vector<Case> cases = {
        {nullptr, false, "", 0},
        {"LastLoginTestServer \"1\"\r\n", true, "", 0},
        {"LastLoginTestServer 1\n", false, "", 0},
        {"LastLoginTestServer  \"1\"\n", false, "", 0},
        {"LastLoginTestServer \"1\" trailing fields\n", true, "", 0},
        {"LastLoginTestServer \"0\"\nLastLoginTestServer \"1\"\nLastLoginTestServer \"0\"\n", true, "", 0},
        {"lastlogintestserver \"1\"\n", false, "", 0},
        {"LocalInfoPlatform \"16\"\r\nLocalInfoPlatform \"7\"\r\n", false, "7", 0},
        {"LocalInfoPlatform \"16\"\nLocalInfoPlatform\nLocalInfoPlatform \n", false, "16", 0},
        {"LocalInfoPlatform \"1\"6\"\n", false, "16", 0},
        {"ConfigScreenResolutionIndex \"3\"\r\n", false, "", 3},
        {"ConfigScreenResolutionIndex \"3\"\r\nConfigScreenResolutionIndex \"x\"\r\n", false, "", 0},
        {"ConfigScreenResolutionIndex -2\n", false, "", -2},
        {"LocalInfoPlatform \"5\"\rLastLoginTestServer \"1\"\rConfigScreenResolutionIndex \"4\"", true, "5", 4},
        {"\xEF\xBB\xBFLastLoginTestServer \"1\"\n", true, "", 0},
        {"LastLoginTestServer\t\"1\"\n", false, "", 0},
    };
    for (const Case& c : cases) {
        if (c.content) {
            WriteUserConfig(c.content);
        } else {
            std::remove(m_Tree.Join("Orvane/resource/tempdata/user.cfg").c_str());
        }
        OVUserConfig& user = OVUserConfig::Instance();
        const std::string label = c.content ? c.content : "(no file)";
        EXPECT_EQ(user.IsTestServer(), c.testServer) << label;
        EXPECT_EQ(user.GetLocalInfoPlatform(), c.platform) << label;
        EXPECT_EQ(user.GetConfigScreenResolutionIndex(), c.resolution) << label;
    }
}

// ---------------------------------------------------------------- autoupdate.string

TEST_F(ConfigTest, UpdateTexts) {
    OVAutoUpdateString& texts = OVAutoUpdateString::Instance();
    EXPECT_FALSE(texts.Init());
    EXPECT_THAT(Logs(), HasSubstr("OVAutoUpdateString.Init, string file doesn't exist or file is empty!"));

    m_Tree.WriteFile("gameconfig/autoupdate.string", "<texts><StateStart>x</StateStart></texts>");
    EXPECT_FALSE(texts.Init());
    EXPECT_THAT(Logs(), HasSubstr("OVAutoUpdateString.Init, string file error!"));

    m_Tree.WriteFile("gameconfig/autoupdate.string", R"(<strings>
        <StateStart>Starting</StateStart>
        <StatePatch>{0:F2}MB / {1:F2}MB</StatePatch>
        <StateStart>Starting again</StateStart>
    </strings>)");
    ASSERT_TRUE(texts.Init());
    EXPECT_EQ(texts.GetString("StateStart"), "Starting again");
    EXPECT_EQ(texts.GetString("StatePatch"), "{0:F2}MB / {1:F2}MB");
    EXPECT_EQ(texts.GetString("ErrorComfirmInfo3"), "NULL = ErrorComfirmInfo3");
    EXPECT_EQ(texts.GetString(""), "Key is Null or Empty!");
}

}  // namespace
