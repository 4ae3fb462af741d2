// The language state on temporary game trees: reading "gameconfig/language.cfg", the choice on a
// first and on a later start, the language copies of data paths on each platform, applying a
// choice, and the script functions.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "core/OVGame.h"
#include "core/OVLogManager.h"
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "tests/support/ClientHarness.h"
#include "ui/OVUIAutoUpdate.h"
#include "ui/OVUILanguage.h"
#include "ui/OVUILanguageLua.h"
#include "ui/OVUILog.h"

namespace {

using Runtime = PlatformHelper::RuntimePlatform;

// The flags and priorities are strings so that a test can write values a bool or number could not
// hold, such as "01". In the defaults the highest priority (en, 3) is neither the first entry nor
// the major language, which keeps the three rules apart in the results.
struct LanguageConfig {
    std::string enable = "1";
    std::string multiple = "1";
    std::string major = "chs";
    std::string encrypt = "0";
    // Languages with priorities, in file order.
    std::vector<std::pair<std::string, std::string>> languages = {{"chs", "1"}, {"en", "3"}, {"fr", "2"}};
    // Match entries: name, matchstr.
    std::vector<std::pair<std::string, std::string>> matches = {
        {"chs", "zh-cn;zh"}, {"en", "en;en-us"}, {"fr", "fr;fr-fr"}};
};

// Values are pasted in without XML escaping, so they must not contain quotes, ampersands or angle
// brackets. An empty language list still gives a well-formed file with an empty SysLanguage
// element.
std::string MakeConfig(const LanguageConfig& s) {
    std::string x = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<language enable=\"" + s.enable +
                    "\" enablemultiplanguage=\"" + s.multiple + "\" majorlanguage=\"" + s.major +
                    "\" enableLuaEncrypt=\"" + s.encrypt + "\">\n  <SysLanguage>\n";
    for (const auto& [name, priority] : s.languages)
        x += "    <LanguageName name=\"" + name + "\" priority=\"" + priority + "\"/>\n";
    x += "  </SysLanguage>\n  <LanguageMatch>\n";
    for (const auto& [name, codes] : s.matches) {
        x += "    <Match name=\"" + name + "\" matchstr=\"" + codes + "\" titletext=\"title-" + name +
             "\" confirmtext=\"ok-" + name + "\"/>\n";
    }
    return x + "  </LanguageMatch>\n</language>\n";
}

// The harness is a member, so it exists before SetUp runs and lasts until after TearDown. Each
// test gets a new fixture, and with it a log mark of 0.
class LanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformHelper::InitPlatformHelper();
        OVLogManager::Instance().InitUILog();
    }
    // The log manager and the application state are shared by the whole process. A test that ends
    // with a quit request would otherwise pass it on to the next one.
    void TearDown() override {
        OVLogManager::Instance().Release();
        engine::Application::ResetForTests();
    }

    void WriteConfig(const std::string& text) const { WriteFile("gameconfig/language.cfg", text); }
    // Replaces the whole file and writes the bytes unchanged. The folder must exist already, since
    // fopen creates none. A failed ASSERT leaves only this helper, so the calling test would go on
    // without the file.
    void WriteFile(const std::string& relative, const std::string& text) const {
        std::FILE* f = std::fopen((client.Root() + "/" + relative).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    // Error lines since the last mark, without their time stamp and level.
    void MarkLog() { m_Mark = OVLogManager::Instance().GetUILog()->LineCount(); }
    // Reads from the mark to the end of the log and leaves the mark where it is, so calling it
    // twice gives the same lines again. Without a MarkLog in the test it covers the log from its
    // first line.
    std::vector<std::string> Errors() const {
        std::vector<std::string> out;
        const auto lines = OVLogManager::Instance().GetUILog()->GetLines();
        for (std::size_t i = m_Mark; i < lines.size(); ++i) {
            const std::string& line = lines[i];
            const auto at = line.find("ERROR: ");
            // 7 is the length of "ERROR: ", so only the message remains. Lines without that text
            // are left out.
            if (at != std::string::npos) out.push_back(line.substr(at + 7));
        }
        return out;
    }
    // Everything saved is deleted first, so an empty value stands for a player who has never
    // chosen.
    static void SetPref(const std::string& value) {
        engine::PlayerPrefs::DeleteAll();
        if (!value.empty()) engine::PlayerPrefs::SetString("language", value);
    }

    ClientHarness client;
    std::size_t m_Mark = 0;
};

TEST_F(LanguageTest, ReadsFlagsListsMatchesAndTexts) {
    // The two SysLanguage blocks are read as one list. The Other element and the LanguageName
    // under Ignored carry the priority 9, so either one would come out on top of the sorted list
    // if it were read by mistake.
    WriteConfig(
        "<language enable=\"1\" enablemultiplanguage=\"1\" majorlanguage=\"chs\" enableLuaEncrypt=\"1\">"
        "<SysLanguage><LanguageName name=\"chs\" priority=\"1\"/><LanguageName name=\"en\" "
        "priority=\"5\"/></SysLanguage>"
        "<SysLanguage><LanguageName name=\"de\" priority=\"3\"/><Other name=\"x\" priority=\"9\"/></SysLanguage>"
        "<Ignored><LanguageName name=\"it\" priority=\"9\"/></Ignored>"
        "<LanguageMatch>"
        "<Match name=\"en\" matchstr=\"en;;en-gb;\" warningtext=\"W\" useentext=\"U\" other=\"no\" text=\"T\"/>"
        "<Match name=\"de\" matchstr=\"de\"/>"
        "</LanguageMatch>"
        "</language>");
    OVUILanguage lang;
    lang.InitLanguageConfig();

    EXPECT_TRUE(lang.LanguageEnable());
    EXPECT_TRUE(lang.MultipleLanguageEnable());
    EXPECT_TRUE(lang.GetEnableLuaEncrypt());
    EXPECT_EQ(lang.GetMajorLanguage(), "chs");
    // This list keeps the order of the file, while the one below is sorted by falling priority.
    EXPECT_EQ(lang.GetSysLanguageNameList(), (std::vector<std::string>{"chs", "en", "de"}));
    std::vector<std::string> sorted;
    for (const auto& l : lang.GetSysLanguageList()) sorted.push_back(l.languageName + ":" + std::to_string(l.priority));
    EXPECT_EQ(sorted, (std::vector<std::string>{"en:5", "de:3", "chs:1"}));

    const auto& matches = lang.GetLanguageMatchList();
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].languageName, "en");
    // Empty pieces between and after the separators are kept: "en;;en-gb;" splits into four parts,
    // two of them empty.
    EXPECT_EQ(matches[0].matchstrList, (std::vector<std::string>{"en", "", "en-gb", ""}));
    const std::map<std::string, std::string> texts = {{"warningtext", "W"}, {"useentext", "U"}, {"text", "T"}};
    // Only known text attributes are stored; "other" is dropped, and so are the name and the match
    // string, which have fields of their own.
    EXPECT_EQ(matches[0].multipleLanguageTextMap, texts);
    EXPECT_TRUE(matches[1].multipleLanguageTextMap.empty());

    EXPECT_EQ(lang.GetMultipleTextByType("en", "warningtext"), "W");
    EXPECT_EQ(lang.GetMultipleTextByType("en", "titletext"), "");     // absent key
    EXPECT_EQ(lang.GetMultipleTextByType("chs", "warningtext"), "");  // no match entry
    EXPECT_EQ(lang.GetMultipleTextByType("", "warningtext"), "");
    EXPECT_EQ(lang.GetMultipleTextByType("en", ""), "");
    // A text that is not found is an ordinary empty result and writes no error, unlike a
    // configuration that cannot be read.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LanguageTest, OnlyOneSwitchesAttributesOn) {
    // The value must be exactly "1". " 1" and "01" fail too, so it is neither trimmed nor read as
    // a number.
    for (const char* value : {"true", "yes", "01", " 1", ""}) {
        LanguageConfig config;
        config.enable = config.multiple = config.encrypt = value;
        WriteConfig(MakeConfig(config));
        OVUILanguage lang;
        lang.InitLanguageConfig();
        EXPECT_FALSE(lang.LanguageEnable()) << value;
        EXPECT_FALSE(lang.MultipleLanguageEnable()) << value;
        EXPECT_FALSE(lang.GetEnableLuaEncrypt()) << value;
    }
    LanguageConfig multipleWithoutEnable;
    // The file still says "1" for several languages, but that flag counts only while the selection
    // as a whole is on.
    multipleWithoutEnable.enable = "0";
    WriteConfig(MakeConfig(multipleWithoutEnable));
    OVUILanguage lang;
    lang.InitLanguageConfig();
    EXPECT_FALSE(lang.MultipleLanguageEnable());
}

TEST_F(LanguageTest, MissingOrBrokenConfigLeavesSelectionOff) {
    const struct {
        const char* content;  // null: no file
        const char* error;
    } cases[] = {
        {nullptr, "OVUILanguage InitLanguageConfig failed, string file doesn't exist or file is empty!"},
        {"", "OVUILanguage InitLanguageConfig failed, string file doesn't exist or file is empty!"},
        {"<languages enable=\"1\"/>", "OVUILanguage InitLanguageConfig failed, string file error!"},
        {"<language enable=\"1\"", "OVUILanguage InitLanguageConfig failed, string file error!"},
    };
    // An absent file and an empty one give the same message. So do a well-formed file with the
    // wrong root name and one that breaks off inside its tag.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        // The file of the previous pass has to go, or the case without content would read it.
        // Removing a file that is not there is no error.
        std::filesystem::remove(client.Root() + "/gameconfig/language.cfg");
        if (c.content) WriteConfig(c.content);
        MarkLog();
        OVUILanguage lang;
        // PreInit reads the configuration and makes the choice in one call. The comparison below
        // allows exactly one error, so the choice must not add a second one after the failed read.
        lang.PreInit();
        EXPECT_EQ(Errors(), std::vector<std::string>{c.error});
        EXPECT_FALSE(lang.LanguageEnable());
        EXPECT_FALSE(lang.GetEnableLuaEncrypt());
        EXPECT_EQ(lang.GetCurrentLanguage(), "");
        EXPECT_EQ(lang.GetSelectedLanguage(), "");
        EXPECT_EQ(lang.GetMultipleBundlePath("ui/uiupdate.ui"), "ui/uiupdate.ui");
    }
}

// The choice for one configuration, device code and saved preference.
struct ChoiceCase {
    const char* name;
    LanguageConfig config;
    std::string device;
    // Empty means that no choice was saved.
    std::string pref;
    // True when the player still has to be asked.
    bool first;
    // This follows from the device code or the priorities, and a saved choice does not alter it.
    std::string proposed;
    // Expected for the selected language as well, since both are the same until something else is
    // picked.
    std::string current;
    bool error;
};

// Each configuration starts as a copy of the base or of a variant of it and changes only what its
// case is about, so a failing case points to a single rule.
std::vector<ChoiceCase> ChoiceCases() {
    std::vector<ChoiceCase> v;
    LanguageConfig base;
    v.push_back({"device code matches, no choice saved", base, "en-us", "", true, "en", "en", false});
    // "ja" is in no match string, so the priorities decide: en has 3, fr 2 and chs 1.
    v.push_back({"no match proposes the highest priority", base, "ja", "", true, "en", "en", false});
    v.push_back({"matched device code with lower priority", base, "fr-fr", "", true, "fr", "fr", false});
    v.push_back({"saved choice skips the question", base, "en", "chs", false, "en", "chs", false});
    // "de" is not among the listed languages, so the start counts as a first one again and the
    // device code decides.
    v.push_back({"saved choice no longer configured is ignored", base, "fr", "de", true, "fr", "fr", false});
    LanguageConfig twice = base;
    // Both chs and fr list "xx". The result fr cannot come from the fallback, because that would
    // give en with its priority of 3.
    twice.matches = {{"chs", "xx"}, {"fr", "xx"}, {"en", "en"}};
    v.push_back({"the later of two matching entries wins", twice, "xx", "", true, "fr", "fr", false});
    LanguageConfig unknown = base;
    // The device code does find the entry "ja", but that language is not in the list, so the
    // highest priority decides as if nothing had matched.
    unknown.matches = {{"ja", "ja"}, {"chs", "zh"}};
    v.push_back({"a match for an unlisted language is skipped", unknown, "ja", "", true, "en", "en", false});
    LanguageConfig trailing = base;
    // "fr;" splits into "fr" and an empty piece. If an empty device code matched that piece the
    // result would be fr, so en shows that the fallback was used.
    trailing.matches = {{"fr", "fr;"}};
    v.push_back({"an empty device code matches no empty piece", trailing, "", "", true, "en", "en", false});
    LanguageConfig single = base;
    // With a single language, neither the device code nor the saved "en" has a say, and the player
    // is not asked.
    single.multiple = "0";
    single.major = "fr";
    v.push_back({"one language: the major language, preference unused", single, "en", "en", false, "fr", "fr", false});
    LanguageConfig singleNoMajor = single;
    singleNoMajor.major = "";
    v.push_back({"one language without a major one", singleNoMajor, "en", "", false, "", "", true});
    LanguageConfig off = base;
    // The result is as empty as without a major language, but here it is intended and no error is
    // logged.
    off.enable = "0";
    v.push_back({"selection off", off, "en", "en", false, "", "", false});
    LanguageConfig none = base;
    // Nothing is saved and nothing can be proposed, so the start still counts as a first one, with
    // empty languages and an error.
    none.languages = {};
    v.push_back({"several languages on, none listed", none, "en", "", true, "", "", true});
    return v;
}

TEST_F(LanguageTest, ChoiceOnStart) {
    for (const ChoiceCase& c : ChoiceCases()) {
        SCOPED_TRACE(c.name);
        WriteConfig(MakeConfig(c.config));
        // The preference has to be in place before Init, which makes the choice from it.
        SetPref(c.pref);
        MarkLog();
        OVUILanguage lang;
        lang.InitLanguageConfig();
        lang.Init(c.device);
        EXPECT_EQ(lang.GetSystemLanguage(), c.device);
        EXPECT_EQ(lang.FirstLanguage(), c.first);
        EXPECT_EQ(lang.GetProposedLanguage(), c.proposed);
        EXPECT_EQ(lang.GetCurrentLanguage(), c.current);
        EXPECT_EQ(lang.GetSelectedLanguage(), c.current);
        // Init alone never finishes the check, not even when a saved choice makes the question
        // unnecessary; that is left to ChangeLanguage.
        EXPECT_FALSE(lang.GetFinishCheckLanguage());
        const std::vector<std::string> errors = Errors();
        if (c.error) {
            EXPECT_EQ(errors, std::vector<std::string>{
                                  "Can not find languagename match the systemlanuage, Please Check LanuageName.cfg"});
        } else {
            EXPECT_TRUE(errors.empty());
        }
    }
}

TEST_F(LanguageTest, PreInitTakesTheSdkLanguageBeforeTheBridges) {
    WriteConfig(MakeConfig({}));
    OVUILanguage plain;
    plain.PreInit();
    // The desktop and base bridges report "chs", which no entry lists as a device code.
    EXPECT_EQ(plain.GetSystemLanguage(), "chs");
    // "chs" is the name of a language here, but the codes of its entry are "zh-cn" and "zh". Names
    // are not compared with the device code, so the priorities lead to en.
    EXPECT_EQ(plain.GetProposedLanguage(), "en");

    client.config.platformId = 107;
    // The part after the semicolon becomes the SDK's language. The event has to come before
    // PreInit, which picks the device code.
    OVGame::Instance().OnEventFromSdk("114;fr");
    ASSERT_EQ(OVGame::Instance().GetSDKSystemLanguage(), "fr");
    OVUILanguage fromSdk;
    fromSdk.PreInit();
    EXPECT_EQ(fromSdk.GetSystemLanguage(), "fr");
    EXPECT_EQ(fromSdk.GetCurrentLanguage(), "fr");
}

TEST_F(LanguageTest, FirstStartThenLaterStarts) {
    WriteConfig(MakeConfig({}));
    int hidden = 0;
    {
        OVUILanguage first;
        // The callback stands in for the dialog. It is set before the choice is applied, and the
        // counter shows that applying hides the dialog once.
        first.SetDialogRootHider([&hidden] { ++hidden; });
        first.InitLanguageConfig();
        first.Init("zh-cn");
        ASSERT_TRUE(first.FirstLanguage());
        ASSERT_EQ(first.GetProposedLanguage(), "chs");
        // This changes only the selection; the language in force stays as it is until
        // ChangeLanguage(true).
        first.SetSelectedLanguage("fr");  // the player picks another language in the dialog
        first.ChangeLanguage(true);
        EXPECT_EQ(first.GetCurrentLanguage(), "fr");
        EXPECT_FALSE(first.FirstLanguage());
        EXPECT_TRUE(first.GetFinishCheckLanguage());
        EXPECT_TRUE(OVUIAutoUpdate::Instance().IsLanguageCheckFinished());
        EXPECT_EQ(hidden, 1);
        EXPECT_FALSE(engine::Application::IsQuitRequested());
        // On a first start the choice is reported and the application goes on running, whereas a
        // later change ends it.
        EXPECT_EQ(client.events, (std::vector<std::string>{"cmd 102 fr", "talk SelectLanguage"}));
    }

    // The next launch reads the saved preference from disk.
    engine::PlayerPrefs::ReloadForTests();
    // The harness keeps collecting events for the whole test, so those of the first launch are
    // dropped before the second one is checked.
    client.events.clear();
    OVUILanguage second;
    second.InitLanguageConfig();
    second.Init("zh-cn");
    EXPECT_FALSE(second.FirstLanguage());
    EXPECT_EQ(second.GetCurrentLanguage(), "fr");
    EXPECT_EQ(second.GetProposedLanguage(), "chs");

    // Dismissing the dialog keeps the language in force.
    second.SetSelectedLanguage("en");
    // False finishes the check without sending, saving or applying anything. The selection "en"
    // survives it, which is why the ChangeLanguage(true) further down applies "en" without
    // selecting it again.
    second.ChangeLanguage(false);
    EXPECT_EQ(second.GetCurrentLanguage(), "fr");
    EXPECT_TRUE(second.GetFinishCheckLanguage());
    EXPECT_TRUE(client.events.empty());
    EXPECT_FALSE(engine::Application::IsQuitRequested());

    // Applying a change of the earlier choice ends the application; the next launch uses it.
    second.ChangeLanguage(true);
    EXPECT_EQ(client.events, std::vector<std::string>{"cmd 102 en"});
    EXPECT_TRUE(engine::Application::IsQuitRequested());
    engine::PlayerPrefs::ReloadForTests();
    EXPECT_EQ(engine::PlayerPrefs::GetString("language"), "en");
}

TEST_F(LanguageTest, Publisher107ReportsTheSelection) {
    client.config.platformId = 107;
    WriteConfig(MakeConfig({}));
    OVUILanguage lang;
    lang.InitLanguageConfig();
    lang.Init("en");
    // Nothing was selected by hand. Init already set the selection to the language in force, and
    // applying that unchanged choice is reported all the same.
    lang.ChangeLanguage(true);
    EXPECT_EQ(client.events,
              (std::vector<std::string>{"cmd 102 en", "cmd 1008 varnu|selectlanguage", "talk SelectLanguage"}));
}

// The language copy of a path: platform, language in force and path.
struct PathCase {
    Runtime platform;
    const char* current;  // chosen through the saved preference
    const char* path;
    const char* expected;
};

TEST_F(LanguageTest, PathCopiesOnPhonesAndDesktops) {
    // WindowsRelease is grouped with the phones because its paths follow the same layout as
    // theirs.
    const Runtime phones[] = {Runtime::Android, Runtime::IPhonePlayer, Runtime::WindowsRelease};
    const Runtime desktops[] = {Runtime::WindowsPlayer, Runtime::WindowsEditor};
    std::vector<PathCase> cases;
    for (Runtime p : {Runtime::WindowsPlayer, Runtime::WindowsEditor, Runtime::IPhonePlayer, Runtime::Android,
                      Runtime::WindowsRelease}) {
        // In "chs" every platform leaves these paths alone, and an empty path stays empty in any
        // case.
        for (const char* path : {"ui/uiupdate.ui", "gameconfig/autoupdate.string", "gameconfig/agreement.cfg"})
            cases.push_back({p, "chs", path, path});
        cases.push_back({p, "en", "", ""});
    }
    for (Runtime p : phones) {
        // Resource folders get "multiple/en/" in front, whereas configuration files get it after
        // "gameconfig/". Sounds, localinfo.xml and files under "gameconfig/ui/" have no copies and
        // keep their path.
        const PathCase more[] = {
            {p, "en", "ui/uiupdate.ui", "multiple/en/ui/uiupdate.ui"},
            {p, "en", "ui/uifont.bundle", "multiple/en/ui/uifont.bundle"},
            {p, "en", "timeline/cg01.bundle", "multiple/en/timeline/cg01.bundle"},
            {p, "en", "effect/fx.bundle", "multiple/en/effect/fx.bundle"},
            {p, "en", "sprite/icon.bundle", "multiple/en/sprite/icon.bundle"},
            {p, "en", "gameconfig/autoupdate.string", "gameconfig/multiple/en/autoupdate.string"},
            {p, "en", "gameconfig/agreement.cfg", "gameconfig/multiple/en/agreement.cfg"},
            {p, "en", "gameconfig/lua/tips.text", "gameconfig/multiple/en/lua/tips.text"},
            {p, "en", "gameconfig/localinfo.xml", "gameconfig/localinfo.xml"},
            {p, "en", "gameconfig/ui/panel.cfg", "gameconfig/ui/panel.cfg"},
            {p, "en", "sound/bgm.bundle", "sound/bgm.bundle"},
            {p, "en", "multiple/en/ui/uiupdate.ui", "multiple/en/ui/uiupdate.ui"},
            {p, "en", "gameconfig/multiple/en/autoupdate.string", "gameconfig/multiple/en/autoupdate.string"},
        };
        cases.insert(cases.end(), std::begin(more), std::end(more));
    }
    for (Runtime p : desktops) {
        // The desktops put resources under "dis_en/resource_en/". The rows that expect their own
        // path back are files without a copy and paths that already name one.
        const PathCase more[] = {
            {p, "en", "ui/uiupdate.ui", "dis_en/resource_en/ui/uiupdate.ui"},
            {p, "en", "effect/fx.bundle", "dis_en/resource_en/effect/fx.bundle"},
            {p, "en", "gameconfig/autoupdate.string", "dis_engameconfig_en/autoupdate.string"},
            {p, "en", "gameconfig/tips.text", "dis_engameconfig_en/tips.text"},
            {p, "en", "gameconfig/agreement.cfg", "dis_engameconfig_en/agreement.cfg"},
            {p, "en", "gameconfig/localinfo.xml", "gameconfig/localinfo.xml"},
            {p, "en", "sound/bgm.bundle", "sound/bgm.bundle"},
            {p, "en", "dis_en/resource_en/ui/uiupdate.ui", "dis_en/resource_en/ui/uiupdate.ui"},
            {p, "en", "dis_engameconfig_en/autoupdate.string", "dis_engameconfig_en/autoupdate.string"},
        };
        cases.insert(cases.end(), std::begin(more), std::end(more));
    }

    WriteConfig(MakeConfig({}));
    for (const PathCase& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " on " + std::to_string(static_cast<int>(c.platform)) + " in " + c.current);
        client.config.runtime = c.platform;
        // The device code below would propose "chs", so "en" can come into force only through this
        // preference.
        SetPref(c.current);
        OVUILanguage lang;
        lang.InitLanguageConfig();
        lang.Init("zh-cn");
        // A case in the wrong language would make its path checks meaningless, so the test stops
        // here instead of going on.
        ASSERT_EQ(lang.GetCurrentLanguage(), c.current);
        EXPECT_EQ(lang.GetMultipleBundlePath(c.path), c.expected);
        // A copy is mapped no further.
        EXPECT_EQ(lang.GetMultipleBundlePath(c.expected), c.expected);
    }
}

TEST_F(LanguageTest, PhonesMapNothingForTheMajorLanguage) {
    LanguageConfig config;
    // With "en" as the major language its files are the plain ones, so Android has no copy to look
    // for.
    config.major = "en";
    WriteConfig(MakeConfig(config));
    client.config.runtime = Runtime::Android;
    SetPref("en");
    OVUILanguage lang;
    lang.InitLanguageConfig();
    lang.Init("en");
    EXPECT_EQ(lang.GetMultipleBundlePath("ui/uiupdate.ui"), "ui/uiupdate.ui");
    // The desktops map every language but "chs".
    client.config.runtime = Runtime::WindowsPlayer;
    // The same object gives a different answer after the switch, so the platform is read on each
    // call and not remembered from Init.
    EXPECT_EQ(lang.GetMultipleBundlePath("ui/uiupdate.ui"), "dis_en/resource_en/ui/uiupdate.ui");
}

TEST_F(LanguageTest, DesktopMappingWantsTheLauncherFolder) {
    WriteConfig(MakeConfig({}));
    client.config.runtime = Runtime::WindowsPlayer;
    SetPref("en");
    OVUILanguage lang;
    lang.InitLanguageConfig();
    lang.Init("en");
    MarkLog();
    EXPECT_EQ(lang.GetMultipleBundlePath("ui/a.ui"), "dis_en/resource_en/ui/a.ui");
    // The missing folder is only reported; the path is mapped just as it is with the launcher file
    // in place.
    EXPECT_EQ(Errors(), std::vector<std::string>{"QeLocalizationPath is Empty"});

    // The folder has to be made first, since WriteFile creates only the file.
    std::filesystem::create_directories(client.Root() + "/projectconfig");
    WriteFile("projectconfig/launcherconfig.xml", "<project><LocalizationDIR Path=\"loc\\en\"/></project>");
    // The mark is moved past the earlier error, which would otherwise be counted again below.
    MarkLog();
    EXPECT_EQ(lang.GetMultipleBundlePath("ui/a.ui"), "dis_en/resource_en/ui/a.ui");
    // The launcher file is picked up without another Init. Its folder does not appear in the
    // mapped path; it only keeps the error away.
    EXPECT_TRUE(Errors().empty());
}

TEST_F(LanguageTest, MajorLanguageFormOfCopies) {
    WriteConfig(MakeConfig({}));
    OVUILanguage lang;
    // Init is not called, so no language is in force. The way back needs only the configuration
    // and takes off the folder of "en" as well as that of "fr".
    lang.InitLanguageConfig();
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"multiple/en/ui/uiupdate.ui", "ui/uiupdate.ui"},
        {"gameconfig/multiple/fr/autoupdate.string", "gameconfig/autoupdate.string"},
        {"multiple/en/sound/bgm.bundle", "multiple/en/sound/bgm.bundle"},  // not a language resource
        {"ui/uiupdate.ui", "ui/uiupdate.ui"},
    };
    for (const auto& c : cases) EXPECT_EQ(lang.GetMajorLanguageBundlePath(c.in), c.out) << c.in;

    LanguageConfig single;
    single.multiple = "0";
    WriteConfig(MakeConfig(single));
    OVUILanguage one;
    one.InitLanguageConfig();
    // With a single language there are no copies to undo, so even a path that looks like one is
    // returned unchanged.
    EXPECT_EQ(one.GetMajorLanguageBundlePath("multiple/en/ui/uiupdate.ui"), "multiple/en/ui/uiupdate.ui");
}

TEST_F(LanguageTest, ScriptFunctions) {
    LanguageConfig config;
    config.encrypt = "1";
    WriteConfig(MakeConfig(config));
    // The script functions take no object and work on the shared instance, so this test has to
    // prepare that one instead of a local object.
    OVUILanguage& lang = OVUILanguage::Instance();
    lang.InitLanguageConfig();
    lang.Init("en");
    EXPECT_TRUE(OVUILanguageLua::CS_LanguageEnable());
    EXPECT_TRUE(OVUILanguageLua::CS_MultipleLanguageEnable());
    EXPECT_TRUE(OVUILanguageLua::CS_GetEnableLuaEncrypt());
    EXPECT_EQ(OVUILanguageLua::CS_GetMajorLanguage(), "chs");
    EXPECT_EQ(lang.GetCurrentLanguage(), "en");
    // The language reported to scripts is not the one in force: it stays "chs" while "en" is
    // current, and again after the change to "fr".
    EXPECT_EQ(OVUILanguageLua::CS_GetLanguage(), "chs");
    EXPECT_EQ(lang.GetLanguage(), "chs");

    lang.SetSelectedLanguage("fr");
    // The script call has no argument and applies the selection as ChangeLanguage(true) does,
    // including the saved preference.
    OVUILanguageLua::CS_ChangeLanguage();
    EXPECT_EQ(lang.GetCurrentLanguage(), "fr");
    EXPECT_EQ(OVUILanguageLua::CS_GetLanguage(), "chs");
    EXPECT_EQ(engine::PlayerPrefs::GetString("language"), "fr");
}

}  // namespace
