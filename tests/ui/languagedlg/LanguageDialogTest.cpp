// The language dialog: the list and its highlight, the first-start countdown, the publisher-107
// question group, the later-change script calls, and the boot's road through it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"
#include "tests/support/ClientHarness.h"
#include "tests/support/FirstScene.h"
#include "tests/support/DemoScreens.h"
#include "ui/OVUIAutoUpdate.h"
#include "ui/OVUILanguage.h"
#include "ui/OVUILanguageDlg.h"
#include "ui/OVUIManager.h"

namespace {

using ::testing::Contains;
using ::testing::Not;

// Two languages, "chs" first; every dialog text names its language.
std::string LanguageConfig(bool multiple = true) {
    // `multiple` changes only the enablemultiplanguage attribute. Both languages stay listed
    // either way, so a configuration built with false still describes "chs" and "en".
    std::string cfg = std::string("<language enable=\"1\" enablemultiplanguage=\"") + (multiple ? "1" : "0") +
                      "\" majorlanguage=\"chs\"><SysLanguage><LanguageName name=\"chs\" priority=\"2\"/>"
                      "<LanguageName name=\"en\" priority=\"1\"/></SysLanguage><LanguageMatch>";
    for (const char* l : {"chs", "en"}) {
        const std::string n = l;
        // The matchstr is the name plus "-dev", so a device string of "en-dev" selects the "en"
        // entry. The confirmtext is "OK" for both languages, which lets the countdown checks
        // compare the same button text whichever one is selected.
        cfg += "<Match name=\"" + n + "\" matchstr=\"" + n + "-dev\" titletext=\"title-" + n + "\" languagetext=\"lang-" +
               n + "\" confirmtext=\"OK\" warningtext=\"warn-" + n + "\" useentext=\"useen-" + n +
               "\" useentitletext=\"useentitle-" + n + "\" useenoktext=\"yes-" + n + "\" useencanceltext=\"no-" + n +
               "\"/>";
    }
    return cfg + "</LanguageMatch></language>";
}

// A test calls Configure to put the language state in place, then ShowDialog, and then reads the
// dialog through UI and Highlighted or drives it through Click and the button callbacks. The
// dialog, the language state and the preferences are reached through singletons and static calls,
// so the order matters: what Configure sets must be there before the dialog is shown.
class LanguageDialogTest : public ovtest::StartupScreenTest {
protected:
    void SetUp() override {
        StartupScreenTest::SetUp();
        // Applying a choice stores it under "language". Without this clearing, a choice stored by
        // one test could make the next one begin as a later change instead of a first start.
        engine::PlayerPrefs::DeleteAll();
    }
    void TearDown() override {
        engine::Application::ResetForTests();
        StartupScreenTest::TearDown();
    }

    // Reads the configuration and chooses as at start-up with the saved choice `saved`.
    void Configure(const std::string& saved = "", const std::string& device = "") {
        dir.WriteFile("gameconfig/language.cfg", LanguageConfig());
        // With an empty `saved` the key stays unset, which is the state of a first start. A saved
        // choice has to be stored before Init, which decides between the two.
        if (!saved.empty()) engine::PlayerPrefs::SetString("language", saved);
        OVUILanguage::Instance().InitLanguageConfig();
        OVUILanguage::Instance().Init(device);
    }
    static OVUILanguageDlg& Dlg() { return OVUILanguageDlg::Instance(); }
    Monouilanguage* UI() const { return Dlg().GetRoot(); }
    void ShowDialog() {
        Dlg().SetShow(true);
        // The dialog may need some frames before it shows. They run with a time step of 0, so
        // waiting takes nothing off the countdown and a test can still expect "OK(10s)"
        // afterwards.
        for (int i = 0; i < 5 && !Dlg().IsShow(); ++i) Frame(0);
        // A failed ASSERT leaves only this helper. The calling test goes on with its next line.
        ASSERT_TRUE(Dlg().IsShow());
    }
    // The language of each list item whose "chosen" group shows.
    std::vector<std::string> Highlighted() const {
        std::vector<std::string> out;
        // ItemMap ties a language to the instance id of its list item, so the item is found by
        // comparing ids and not by its position in the list.
        for (const auto& [language, id] : Dlg().ItemMap()) {
            for (engine::GameObject* item : Dlg().ListItems()) {
                if (item->GetInstanceID() != id) continue;
                engine::Transform* chosen = OVUIManager::FindObjectPath(item->GetTransform(), "button_language/group_chosen");
                engine::Transform* unchosen =
                    OVUIManager::FindObjectPath(item->GetTransform(), "button_language/group_unchosen");
                // An item counts only when its chosen group is active and its unchosen group is
                // not. An item with both groups active is therefore missing from the result, and
                // the comparisons in the tests fail.
                if (chosen && chosen->GetGameObject()->ActiveSelf() && !unchosen->GetGameObject()->ActiveSelf())
                    out.push_back(language);
            }
        }
        return out;
    }
    // The result is null when the list holds no item with the mapped id. Click uses the result
    // directly, so it needs a language that is in the list.
    engine::GameObject* ItemOf(const std::string& language) const {
        const int id = Dlg().ItemMap().at(language);
        for (engine::GameObject* item : Dlg().ListItems())
            if (item->GetInstanceID() == id) return item;
        return nullptr;
    }
    void Click(const std::string& language) const {
        engine::Transform* t = OVUIManager::FindObjectPath(ItemOf(language)->GetTransform(), "button_language");
        // The callback is called directly, without a pointer event passing through the event
        // system.
        t->GetGameObject()->GetComponent<engine::Button>()->onClick();
    }
};

TEST_F(LanguageDialogTest, FirstStartListsTheLanguagesAndCountsDownToTheAutomaticChoice) {
    Configure();
    ASSERT_TRUE(OVUILanguage::Instance().FirstLanguage());
    ShowDialog();
    ASSERT_EQ(Dlg().ListItems().size(), 2u);
    std::vector<std::string> labels;
    for (engine::GameObject* item : Dlg().ListItems()) {
        engine::Transform* t = OVUIManager::FindObjectPath(item->GetTransform(), "button_language/text_language");
        labels.push_back(t->GetGameObject()->GetComponent<engine::Text>()->text());
    }
    EXPECT_EQ(labels, (std::vector<std::string>{"lang-chs", "lang-en"})) << "highest priority first, own labels";
    EXPECT_EQ(Highlighted(), (std::vector<std::string>{"chs"}));
    EXPECT_FALSE(UI()->button_close->GetGameObject()->ActiveSelf()) << "no way out on a first start";
    EXPECT_EQ(UI()->text_title->text(), "title-chs");
    std::vector<std::string> oks{UI()->text_ok->text()};
    // Entry n of `oks` is the text after n seconds, so it reads 10 - n: entry 0 is "OK(10s)",
    // entry 5 is "OK(5s)" and entry 10 is "OK(0s)".
    for (int s = 0; s < 10; ++s) {
        Frame(1.0f);
        oks.push_back(UI()->text_ok->text());
    }
    EXPECT_EQ(oks.front(), "OK(10s)");
    EXPECT_EQ(oks[5], "OK(5s)");
    EXPECT_EQ(oks.back(), "OK(0s)");
    // Reaching zero does not yet apply anything. The dialog is still open and no language command
    // has been sent, so the automatic choice takes eleven ticks, not ten.
    EXPECT_TRUE(Dlg().IsShow());
    EXPECT_THAT(events, Not(Contains("cmd 102 chs")));
    Frame(1.0f);  // the tick after "OK(0s)" applies the selection
    EXPECT_FALSE(Dlg().IsShow());
    EXPECT_FALSE(Dlg().IsCountingDown());
    EXPECT_EQ(engine::PlayerPrefs::GetString("language"), "chs");
    EXPECT_THAT(events, Contains("cmd 102 chs"));
    EXPECT_THAT(events, Contains("talk SelectLanguage"));
    EXPECT_TRUE(OVUILanguage::Instance().GetFinishCheckLanguage());
    EXPECT_TRUE(OVUIAutoUpdate::Instance().IsLanguageCheckFinished());
    EXPECT_FALSE(engine::Application::IsQuitRequested());
}

TEST_F(LanguageDialogTest, ClickingAnotherLanguageMovesTheHighlightAndOkAppliesIt) {
    Configure();
    ShowDialog();
    Frame(1.0f);
    Click("en");
    EXPECT_EQ(Highlighted(), (std::vector<std::string>{"en"}));
    EXPECT_TRUE(Dlg().IsCountingDown()) << "the countdown goes on";
    Frame(1.0f);
    // Two seconds have passed in all, so 10 - 2 leaves 8. Had the click restarted the countdown,
    // the text would be "OK(9s)" here.
    EXPECT_EQ(UI()->text_ok->text(), "OK(8s)");
    // Pressing OK applies the selection without waiting for the remaining seconds, and it also
    // stops the countdown.
    UI()->button_ok->onClick();
    EXPECT_EQ(OVUILanguage::Instance().GetCurrentLanguage(), "en");
    EXPECT_EQ(engine::PlayerPrefs::GetString("language"), "en");
    EXPECT_THAT(events, Contains("cmd 102 en"));
    EXPECT_FALSE(Dlg().IsShow());
    EXPECT_FALSE(Dlg().IsCountingDown());
}

TEST_F(LanguageDialogTest, UnknownOrSelectedNamesAreIgnored) {
    Configure();
    ShowDialog();
    // The three names are an empty one, one the configuration does not list and the one already
    // selected.
    for (const char* name : {"", "de", "chs"}) {
        Dlg().SwitchLanguage(name);
        EXPECT_EQ(OVUILanguage::Instance().GetSelectedLanguage(), "chs") << name;
    }
}

TEST_F(LanguageDialogTest, Publisher107WithEnglishProposedAppliesAtOnce) {
    bridge.platformId = 107;
    // The device string equals the matchstr of "en", so "en" is proposed although "chs" has the
    // higher priority.
    Configure("", "en-dev");
    ASSERT_EQ(OVUILanguage::Instance().GetSelectedLanguage(), "en");
    // With "en" in force the editor reads the English copy of the screen.
    std::filesystem::create_directories(dir.Join("dis_en/resource_en/ui"));
    std::filesystem::copy_file(dir.Join("ui/uilanguage.ui"), dir.Join("dis_en/resource_en/ui/uilanguage.ui"));
    // ShowDialog does not fit here, because it asserts that the dialog is open, while this road
    // ends with the dialog closed and the language applied.
    Dlg().SetShow(true);
    Frames(3, 0);
    EXPECT_FALSE(Dlg().IsShow());
    EXPECT_EQ(OVUILanguage::Instance().GetCurrentLanguage(), "en");
    EXPECT_THAT(events, Contains("cmd 102 en"));
    EXPECT_THAT(events, Contains("cmd 1008 varnu|selectlanguage"));
}

TEST_F(LanguageDialogTest, Publisher107QuestionGroupCancelSwitchesToEnglish) {
    bridge.platformId = 107;
    Configure();
    ShowDialog();
    EXPECT_FALSE(UI()->group_changelanguage->ActiveSelf());
    EXPECT_TRUE(UI()->group_useen->ActiveSelf());
    // The question's texts come from the entry of the proposed language, "chs", since English is
    // so far only the alternative on offer.
    EXPECT_EQ(UI()->text_useen->text(), "useen-chs");
    EXPECT_EQ(UI()->text_useentitle->text(), "useentitle-chs");
    EXPECT_EQ(UI()->text_useenok->text(), "yes-chs");
    EXPECT_EQ(UI()->text_useencancel->text(), "no-chs");
    // Nothing is chosen automatically here: the question stays until one of its buttons is
    // pressed.
    EXPECT_FALSE(Dlg().IsCountingDown());
    UI()->button_useencancel->onClick();
    EXPECT_EQ(OVUILanguage::Instance().GetCurrentLanguage(), "en");
    EXPECT_EQ(engine::PlayerPrefs::GetString("language"), "en");
    EXPECT_FALSE(Dlg().IsShow());
}

TEST_F(LanguageDialogTest, LaterChangeAsksTheScripts) {
    // The saved choice is what makes FirstLanguage false, and with it come the visible close
    // button and the plain "OK" text.
    Configure("chs");
    ASSERT_FALSE(OVUILanguage::Instance().FirstLanguage());
    // The stubs record their calls in CALLS. The first one records only its argument count, so
    // "repeat(0)" means that it was called without arguments.
    StartScripts({}, R"lua(
        function OVGameClient.RepeatLanguageNotification(...) CALLS[#CALLS + 1] = "repeat(" .. select("#", ...) .. ")" end
        function OVGameClient.LanguageConfirm(text) CALLS[#CALLS + 1] = "confirm(" .. text .. ")" end
    )lua");
    ShowDialog();
    EXPECT_TRUE(UI()->button_close->GetGameObject()->ActiveSelf());
    EXPECT_EQ(UI()->text_ok->text(), "OK") << "no countdown on a later change";
    EXPECT_FALSE(Dlg().IsCountingDown());
    ClearCalls();
    // "chs" is both selected and in force, so OK reports a repeated choice. The dialog stays
    // usable, and the click on "en" below relies on that.
    UI()->button_ok->onClick();
    EXPECT_THAT(Calls(), Contains("repeat(0)"));
    Click("en");
    ClearCalls();
    UI()->button_ok->onClick();
    // The whole list is compared, so exactly one call is allowed. Its text is the warningtext of
    // the newly selected "en", not that of the language in force.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"confirm(warn-en)"}));
    EXPECT_EQ(OVUILanguage::Instance().GetCurrentLanguage(), "chs") << "the scripts apply the change";

    UI()->button_close->onClick();  // keeps the language in force
    EXPECT_FALSE(Dlg().IsShow());
    EXPECT_EQ(engine::PlayerPrefs::GetString("language"), "chs");
    EXPECT_FALSE(engine::Application::IsQuitRequested());
}

// ---------------------------------------------------------------- the boot's road

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// `multiple` goes into the configuration, `asks` is the expected outcome, and `name` becomes the
// suffix of the test's name.
struct BootCase {
    const char* name;
    bool multiple;
    bool asks;
};

class LanguageBootTest : public ::testing::TestWithParam<BootCase> {};

TEST_P(LanguageBootTest, FirstStartAsksOnlyWithSeveralLanguages) {
    const BootCase& c = GetParam();
    ClientHarness client;
    // The screens, the configuration, the cleared preferences and the reset display all have to be
    // in place before Boot, which starts the run that uses them.
    ovtest::PackStartupScreens(client.WritablePath());
    WriteFile(client.Root() + "/gameconfig/language.cfg", LanguageConfig(c.multiple));
    engine::PlayerPrefs::DeleteAll();
    OVUIAutoUpdate::Instance().ResetDisplayForTests();
    client.Boot();
    ASSERT_TRUE(client.RunUntilState(OVGame::GameState::State_Update, 50));
    // Ten frames of 0.05 s make half a second. That gives the dialog frames to appear but stays
    // below one full second, so the text is still "OK(10s)".
    client.Frames(10, 0.05f);
    EXPECT_EQ(OVUILanguageDlg::Instance().IsShow(), c.asks);
    if (c.asks) {
        EXPECT_EQ(client.State(), OVGame::GameState::State_Update) << "the boot waits for the choice";
        EXPECT_EQ(OVUILanguageDlg::Instance().GetRoot()->text_ok->text(), "OK(10s)");
        // Ten of these ticks bring the text to "OK(0s)" and the eleventh applies the choice. The
        // text keeps its last value, which is why both can be checked afterwards.
        client.Frames(11, 1.0f);
        EXPECT_EQ(OVUILanguageDlg::Instance().GetRoot()->text_ok->text(), "OK(0s)");
        EXPECT_THAT(client.events, Contains("cmd 102 chs"));
        EXPECT_EQ(engine::PlayerPrefs::GetString("language"), "chs");
    } else {
        EXPECT_THAT(client.events, Not(Contains("cmd 102 chs")));
    }
    // Both cases have to arrive here: with two languages after the automatic choice, with one
    // without any question.
    EXPECT_TRUE(client.RunUntilState(OVGame::GameState::State_Game, 100)) << client.ReadLogs();
    engine::Application::ResetForTests();
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageBootTest,
                         ::testing::Values(BootCase{"Two", true, true}, BootCase{"One", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
