// The update dialog on its real screen: the language check, the display of every updater state
// (from a scripted updater and from the real one), the prompts with their buttons and milestones,
// review mode and the splash image cycle.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/OVTimerManager.h"
#include "engine/assets/BundleWriter.h"
#include "engine/core/Application.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "tests/support/ClientHarness.h"
#include "tests/support/FirstScene.h"
#include "tests/support/DemoScreens.h"
#include "ui/OVUIAutoUpdate.h"
#include "ui/OVUILanguage.h"
#include "update/OVAutoUpdate.h"
#include "update/OVAutoUpdateString.h"

namespace {

using State = OVAutoUpdate::UpdateState;
using Error = OVAutoUpdate::UpdateError;
using ::testing::Contains;

// An updater whose state and numbers the test sets; it records the answers it gets.
class ScriptedUpdater : public OVUIAutoUpdate::UpdaterSource {
public:
    // The getters below hand these fields out unchanged, so a test scripts the dialog by assigning
    // them between two Update calls. Nothing in here advances by itself: a waiting state keeps
    // being reported after an answer until the test changes it.
    State state = State::US_Init;
    Error error = Error::UE_None;
    int platform = 0;
    // Sizes are in bytes, while the dialog's texts are in MiB. The confirm prompt is expected to
    // offer patchSize less downloadedBefore, and the download line shows downloaded against
    // patchSize.
    std::int64_t patchSize = 0, downloaded = 0, downloadedBefore = 0;
    // A fraction where 1 means 100%. It may go past 1, which the unzip test uses.
    float unzip = 0;
    bool review = false;
    // Calls in the order they arrive, analytics included. Several tests compare the whole list, so
    // an unexpected extra call fails them as well as a missing one.
    std::vector<std::string> answers;

    State CurState() override { return state; }
    Error GetLastError() override { return error; }
    int GetPlatform() override { return platform; }
    std::int64_t GetPatchSize() override { return patchSize; }
    std::int64_t GetDownloaded() override { return downloaded; }
    std::int64_t GetDownloadedPatchSize() override { return downloadedBefore; }
    float GetUnzipPercent() override { return unzip; }
    bool GetIOSReview() override { return review; }
    void talkingDataDownload(bool) override { answers.push_back("download analytics"); }
    void talkingDataUnzip(bool) override { answers.push_back("unzip analytics"); }
    void ComfirmDownload() override { answers.push_back("ComfirmDownload"); }
    // Both buttons of the error prompt end in this one method and differ only in the argument, so
    // the argument becomes part of the recorded text.
    void ComfirmError(bool enter) override { answers.push_back(enter ? "ComfirmError(true)" : "ComfirmError(false)"); }
};

// Each text is distinct, so an expectation shows which entry was picked. The placeholders fix the
// rounding: F2 gives "2.00" in the prompt, F1 gives "1.0 of 4.0" in the download line. The tests
// expect UE_DownloadPatchFailed to show entry 9 and UE_InitNetworkFailed entry 12, the latter with
// the NoNetwork button captions.
constexpr const char* kTexts =
    "<strings><StateFinish>Done</StateFinish><StateStart>Starting</StateStart><StateServer>Servers</StateServer>"
    "<StateUpdateInfo>Checking</StateUpdateInfo><StateQuerySize>Sizing</StateQuerySize>"
    "<StateWaitComfirm>Waiting</StateWaitComfirm><ComfirmInfo>Download {0:F2} MiB?</ComfirmInfo>"
    "<StatePatch>{0:F1} of {1:F1} MiB</StatePatch><StateUnzip>Unpacking</StateUnzip>"
    "<StateWaitForErrorComfirm>Error</StateWaitForErrorComfirm><ErrorComfirmInfo9>Download failed</ErrorComfirmInfo9>"
    "<ErrorComfirmInfo12>No network</ErrorComfirmInfo12>"
    "<ErrorComfirmOK>Enter</ErrorComfirmOK><ErrorComfirmCancel>Quit</ErrorComfirmCancel>"
    "<ErrorComfirmOKNoNetwork>Retry</ErrorComfirmOKNoNetwork><ErrorComfirmCancelNoNetwork>Leave</ErrorComfirmCancelNoNetwork>"
    "<StatusSeaIosReview>Loading</StatusSeaIosReview></strings>";

// Runs the singleton dialog against the scripted updater. A test sets the updater's fields, shows
// the dialog, then either steps engine frames, when the timing matters, or calls Dlg().Update()
// itself, where one call is one display tick.
class UpdateDialogTest : public ovtest::StartupScreenTest {
protected:
    // The base SetUp comes first because the steps after it work in the environment it prepares.
    // The text file has to be on disk before Init reads it. The dialog is a singleton that
    // outlives each test, so what an earlier test displayed is reset before the new source is
    // attached.
    void SetUp() override {
        StartupScreenTest::SetUp();
        dir.WriteFile("gameconfig/autoupdate.string", kTexts);
        ASSERT_TRUE(OVAutoUpdateString::Instance().Init());
        Dlg().ResetDisplayForTests();
        Dlg().SetUpdaterSource(&updater);
    }
    // The source is a member of this fixture while the dialog lives on, so it is detached here,
    // before the fixture is destroyed. With a null source the dialog goes back to the real
    // updater.
    void TearDown() override {
        Dlg().SetUpdaterSource(nullptr);
        StartupScreenTest::TearDown();
    }

    static OVUIAutoUpdate& Dlg() { return OVUIAutoUpdate::Instance(); }
    Monouiupdate* UI() const { return Dlg().GetRoot(); }

    // Shows the dialog and steps until it is on screen.
    void ShowDialog() {
        // Coming up may take several frames, at most five here. They have zero length, so the 0.05
        // s ticks that a test counts afterwards start from the moment the dialog is shown.
        Dlg().SetShow(true);
        for (int i = 0; i < 5 && !Dlg().IsShow(); ++i) Frame(0);
        ASSERT_TRUE(Dlg().IsShow()) << "the screen did not come up";
        ASSERT_NE(UI(), nullptr);
    }
    // Reads the widget itself, not the dialog's own DescriptionText(), and needs the root that
    // ShowDialog has checked.
    std::string Description() const { return UI()->text_description->text(); }

    ScriptedUpdater updater;
};

TEST_F(UpdateDialogTest, SingleLanguageBuildShowsTheFirstDisplayTickAfterTwoTicks) {
    // Set before showing, so that the very first display tick already has a state with a text of
    // its own to show.
    updater.state = State::US_Start;
    ShowDialog();
    EXPECT_EQ(Dlg().GetLuaName(), "uiupdate");
    EXPECT_FALSE(UI()->group_confirm->ActiveSelf());
    EXPECT_FALSE(UI()->group_confirmhard->ActiveSelf());
    // The fixture writes no gameconfig/ovloadsplash.cfg, so loading it fails while the dialog is
    // shown. That is logged and only leaves the splash off; the dialog carries on.
    EXPECT_FALSE(UI()->group_animationsplash->ActiveSelf()) << "no splash configuration";
    EXPECT_TRUE(Logged("OVUIAutoUpdate.OnShow load splash config failed!"));
    // The first tick goes to the language check alone. With a single language it finishes at once,
    // and the description is still empty until the next tick.
    Frame(0.05f);  // the language check
    EXPECT_TRUE(OVUILanguage::Instance().GetFinishCheckLanguage());
    EXPECT_FALSE(OVUILanguage::Instance().FirstLanguage());
    EXPECT_EQ(Description(), "") << "no display tick yet";
    Frame(0.05f);  // the first display tick
    EXPECT_EQ(Description(), "Starting");
    // Starting has no progress to report, so the slider stays hidden.
    EXPECT_FALSE(UI()->slider_progress->GetGameObject()->ActiveSelf());
}

TEST_F(UpdateDialogTest, EveryPlainStateHasItsDescription) {
    // US_DownloadingPatch is not in the table, because its line does not change on the first tick;
    // the next test covers it.
    ShowDialog();
    struct Case {
        State state;
        const char* description;
    } cases[] = {
        {State::US_Finished, "Done"},           {State::US_Start, "Starting"},
        {State::US_DownloadingServerList, "Servers"}, {State::US_DownloadingUpdateInfo, "Checking"},
        {State::US_QueryPatchSize, "Sizing"},   {State::US_ProcessPatch, "Unpacking"},
        {State::US_WaitForComfirm, "Waiting"},  {State::US_WaitForErrorComfirm, "Error"},
    };
    // One Update is enough for each of these states. The order matters at the end: the last case
    // leaves "Error" on screen, which is the text that the unknown state must not disturb.
    for (const Case& c : cases) {
        SCOPED_TRACE(OVAutoUpdate::StateName(c.state));
        updater.state = c.state;
        Dlg().Update();
        EXPECT_EQ(Description(), c.description);
        EXPECT_EQ(Dlg().DescriptionText(), c.description);
    }
    // A state the dialog has no line for leaves the last one.
    updater.state = State::US_SpeedTest;
    Dlg().Update();
    EXPECT_EQ(Description(), "Error");
}

TEST_F(UpdateDialogTest, DownloadLineChangesOnEveryEleventhTickWithSliderAndPercent) {
    ShowDialog();
    updater.state = State::US_DownloadingPatch;
    // 1 MiB of 4 MiB gives 1048576 / 4194304 = 0.25, hence the slider at 0.25, "25%" and "1.0 of
    // 4.0 MiB".
    updater.patchSize = 4 * 1048576;
    updater.downloaded = 1048576;
    // The line is throttled: ticks 1 to 10 leave the description as it was, here empty, and the
    // call after the loop is the eleventh, which writes it.
    for (int tick = 1; tick <= 10; ++tick) {
        Dlg().Update();
        EXPECT_EQ(Description(), "") << "tick " << tick;
    }
    Dlg().Update();
    EXPECT_EQ(Description(), "1.0 of 4.0 MiB");
    EXPECT_TRUE(UI()->slider_progress->GetGameObject()->ActiveSelf());
    EXPECT_FLOAT_EQ(UI()->slider_progress->value(), 0.25f);
    EXPECT_EQ(UI()->text_percent->text(), "25%");
    EXPECT_TRUE(UI()->text_percent->GetGameObject()->ActiveSelf());
    EXPECT_THAT(updater.answers, Contains("download analytics"));
}

TEST_F(UpdateDialogTest, DownloadWithoutContentLengthMovesNothing) {
    ShowDialog();
    updater.state = State::US_DownloadingPatch;
    // A total of zero cannot be divided by, so no progress may be derived from it: the slider
    // stays at 0, the percent stays empty and no analytics call is made. The text still appears on
    // the eleventh tick, and 5000 bytes round to 0.0 MiB.
    updater.patchSize = 0;
    updater.downloaded = 5000;
    for (int tick = 0; tick < 11; ++tick) Dlg().Update();
    EXPECT_EQ(Description(), "0.0 of 0.0 MiB") << "MiB never below 0.01";
    EXPECT_FLOAT_EQ(UI()->slider_progress->value(), 0);
    EXPECT_EQ(UI()->text_percent->text(), "");
    EXPECT_TRUE(updater.answers.empty());
}

TEST_F(UpdateDialogTest, UnzipPercentPassesHundredWhileTheSliderStaysFull) {
    ShowDialog();
    updater.state = State::US_ProcessPatch;
    // 1.257 is 125.7%, and the expected "125%" shows that the fraction is cut off, not rounded to
    // 126. The slider takes the same value but stops at its maximum of 1. Unlike the download
    // line, this one is written on the first tick.
    updater.unzip = 1.257f;
    Dlg().Update();
    EXPECT_EQ(UI()->text_percent->text(), "125%");
    EXPECT_FLOAT_EQ(UI()->slider_progress->value(), 1);
    EXPECT_THAT(updater.answers, Contains("unzip analytics"));
}

TEST_F(UpdateDialogTest, ReviewModeShowsOneTextAndHidesThePercent) {
    // Set before ShowDialog because the percent has to be hidden as soon as the dialog is up,
    // before any call to Update.
    updater.review = true;
    ShowDialog();
    EXPECT_FALSE(UI()->text_percent->GetGameObject()->ActiveSelf());
    // The three states would normally show "Starting", "Unpacking" and "Error". Unpacking is among
    // them because it is a state that otherwise writes a percent.
    for (State s : {State::US_Start, State::US_ProcessPatch, State::US_WaitForErrorComfirm}) {
        updater.state = s;
        Dlg().Update();
        EXPECT_EQ(Description(), "Loading") << OVAutoUpdate::StateName(s);
        EXPECT_FALSE(UI()->text_percent->GetGameObject()->ActiveSelf());
    }
}

TEST_F(UpdateDialogTest, ConfirmPromptIsShownOnceWithTheMiBLeft) {
    ShowDialog();
    updater.state = State::US_WaitForComfirm;
    updater.platform = 20;
    // 3 MiB in total less the 1 MiB fetched earlier leaves 2 MiB, hence "Download 2.00 MiB?".
    updater.patchSize = 3 * 1048576;
    updater.downloadedBefore = 1048576;
    Dlg().Update();
    // The second tick sees the same waiting state and must not open the prompt again. The
    // milestone is counted below, since Contains would also pass if it had been sent twice.
    Dlg().Update();
    EXPECT_TRUE(UI()->group_confirm->ActiveSelf());
    EXPECT_EQ(UI()->text_message->text(), "Download 2.00 MiB?");
    EXPECT_EQ(std::count(events.begin(), events.end(), "talk Update_1WaitForComfirm"), 1);

    // Calls the handler directly, without pointer events. Accepting closes the prompt, gives the
    // updater exactly one answer and sends the milestones and the command checked below.
    UI()->button_ok->onClick();
    EXPECT_FALSE(UI()->group_confirm->ActiveSelf());
    EXPECT_EQ(updater.answers, (std::vector<std::string>{"ComfirmDownload"}));
    EXPECT_THAT(events, Contains("talk Update_2DownloadPatchOK"));
    EXPECT_THAT(events, Contains("talk Update_DownloadPatchComfirm"));
    EXPECT_THAT(events, Contains("cmd 1008 kv|258"));
}

TEST_F(UpdateDialogTest, ExitButtonOfTheConfirmPromptQuits) {
    ShowDialog();
    updater.state = State::US_WaitForComfirm;
    Dlg().Update();
    UI()->button_exit->onClick();
    EXPECT_FALSE(UI()->group_confirm->ActiveSelf());
    EXPECT_TRUE(engine::Application::IsQuitRequested());
    // The quit request is held by Application for the whole process, so it is cleared here to keep
    // it from reaching later tests.
    engine::Application::ResetForTests();
}

TEST_F(UpdateDialogTest, ErrorPromptTextsAndButtons) {
    ShowDialog();
    struct Case {
        Error error;
        const char *message, *ok, *cancel, *milestone;
    } cases[] = {
        {Error::UE_InitNetworkFailed, "No network", "Retry", "Leave", "talk Update_Error_UE_InitNetworkFailed"},
        {Error::UE_DownloadPatchFailed, "Download failed", "Enter", "Quit", "talk Update_Error_UE_DownloadPatchFailed"},
    };
    // Each round shows the prompt twice, once to accept it and once to cancel it. The first row
    // has button captions of its own, the second uses the general ones.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Both lists are emptied so that the milestone and the answer found below come from this
        // round and not from the one before.
        events.clear();
        updater.answers.clear();
        updater.state = State::US_WaitForErrorComfirm;
        updater.error = c.error;
        Dlg().Update();
        EXPECT_TRUE(UI()->group_confirmhard->ActiveSelf());
        EXPECT_EQ(UI()->text_messagehard->text(), c.message);
        EXPECT_EQ(UI()->text_okhard->text(), c.ok);
        EXPECT_EQ(UI()->text_cancelhard->text(), c.cancel);
        EXPECT_THAT(events, Contains(c.milestone));
        UI()->button_okhard->onClick();
        EXPECT_FALSE(UI()->group_confirmhard->ActiveSelf());
        EXPECT_EQ(updater.answers, (std::vector<std::string>{"ComfirmError(true)"}));
        // The scripted state has not changed, so the tick after an answer opens the prompt again.
        // This gives the cancel button a prompt to close.
        Dlg().Update();  // still waiting: the prompt comes back
        EXPECT_TRUE(UI()->group_confirmhard->ActiveSelf());
        UI()->button_cancelhard->onClick();
        // The list now holds the accepted answer and then this one, so only the last entry is
        // compared.
        EXPECT_EQ(updater.answers.back(), "ComfirmError(false)");
        EXPECT_THAT(events, Contains("talk Update_Quit"));
    }
}

TEST_F(UpdateDialogTest, PromptAnswerPressesTheButtonAsThePromptAppears) {
    ShowDialog();
    // The answer has to be set before the tick that opens the prompt. That single Update then both
    // shows it and answers it, with no click from the test.
    Dlg().SetPromptAnswer(OVUIAutoUpdate::PromptAnswer::Accept);
    updater.state = State::US_WaitForErrorComfirm;
    updater.error = Error::UE_DownloadPatchFailed;
    Dlg().Update();
    EXPECT_EQ(updater.answers, (std::vector<std::string>{"ComfirmError(true)"}));
}

// ---------------------------------------------------------------- the real updater

TEST_F(UpdateDialogTest, RealUpdaterWithoutNetworkShowsTheNoNetworkPrompt) {
    // Undoes what SetUp attached, so that the dialog reads OVAutoUpdate::Instance() from here on.
    // That updater is a singleton too and is reset before use.
    Dlg().SetUpdaterSource(nullptr);
    OVAutoUpdate::Instance().ResetForTests();
    // Has to be set before CheckUpdated, which ends in the error state because the network is not
    // reachable.
    engine::Application::SetInternetReachability(engine::NetworkReachability::NotReachable);
    ShowDialog();
    OVAutoUpdate::Instance().CheckUpdated();
    // These two pin down the updater's side first, so that a failure further down points at the
    // dialog.
    ASSERT_EQ(OVAutoUpdate::Instance().CurState(), State::US_WaitForErrorComfirm);
    ASSERT_EQ(OVAutoUpdate::Instance().GetLastError(), Error::UE_InitNetworkFailed);
    // Two ticks, as in the first test: one for the language check and one for the display that
    // opens the prompt.
    Frames(2, 0.05f);
    EXPECT_TRUE(UI()->group_confirmhard->ActiveSelf());
    EXPECT_EQ(UI()->text_messagehard->text(), "No network");
    EXPECT_EQ(UI()->text_okhard->text(), "Retry");
    EXPECT_EQ(UI()->text_cancelhard->text(), "Leave");
    EXPECT_EQ(Description(), "Error");
    // Puts the process-wide reachability back for the tests that follow.
    engine::Application::ResetForTests();
}

// ---------------------------------------------------------------- splash images

class UpdateSplashTest : public UpdateDialogTest {
protected:
    // For i = 0 this writes ui/splash0.bundle with texture splashtex0 and sprite splash0 on it.
    // The bundle names have to match those in the splash configuration, and the sprite names are
    // what ShownSprite returns.
    void WriteSplashBundles(int n) {
        for (int i = 0; i < n; ++i) {
            const std::string name = "ui/splash" + std::to_string(i) + ".bundle";
            engine::BundleWriter writer(name);
            writer.AddTexture("splashtex" + std::to_string(i), 4, 4);
            writer.AddSprite("splash" + std::to_string(i), "splashtex" + std::to_string(i));
            WriteBundle(writer, name);
        }
    }
    // Empty while no sprite is set, which lets the caller skip the frames before the first image
    // has loaded.
    std::string ShownSprite() const {
        const auto& sprite = UI()->image_animationsplash->sprite();
        return sprite ? sprite->GetName() : "";
    }
};

TEST_F(UpdateSplashTest, ThreeImagesChangeEveryIntervalInListOrder) {
    // Bundles and configuration have to be in place before ShowDialog, because the configuration
    // is read as the dialog is shown.
    WriteSplashBundles(3);
    dir.WriteFile("gameconfig/ovloadsplash.cfg",
                  "<internal showinterval=\"4\" winwork=\"1\" androidwork=\"0\" ioswork=\"0\">"
                  "<Bundle name=\"ui/splash0.bundle\"/><Bundle name=\"ui/splash1.bundle\"/>"
                  "<Bundle name=\"ui/splash2.bundle\"/></internal>");
    updater.state = State::US_Start;
    ShowDialog();
    const engine::Vector2 bottom = engine::RectTransform::Of(UI()->group_bottom.Get())->anchoredPosition();
    EXPECT_EQ(bottom.x, OVUIAutoUpdate::HiddenBottomPos) << "the bottom group waits out of sight";
    EXPECT_TRUE(UI()->group_animationsplash->ActiveSelf());
    EXPECT_FLOAT_EQ(Dlg().GetShowInterval(), 4);

    std::vector<std::string> shown;
    // With 4 s for each image, 15 s is long enough for the fourth change of picture, back to
    // splash0, and too short for a fifth.
    for (int i = 0; i < 300; ++i) {  // 15 s in ticks of 0.05 s
        Frame(0.05f);
        const std::string now = ShownSprite();
        // Only changes are kept: an image that stays for many frames is entered once, so the list
        // gives the order of the images and not their duration.
        if (!now.empty() && (shown.empty() || shown.back() != now)) shown.push_back(now);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"splash0", "splash1", "splash2", "splash0"}));

    // Stopping takes the splash away and brings the bottom group back from its hidden position to
    // x = 0.
    Dlg().StopSplash();
    EXPECT_FALSE(UI()->group_animationsplash->ActiveSelf());
    EXPECT_EQ(engine::RectTransform::Of(UI()->group_bottom.Get())->anchoredPosition().x, 0);
    EXPECT_FALSE(Dlg().IsSplashWork());
}

TEST_F(UpdateSplashTest, ConfigurationFaultsLeaveTheSplashOff) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"<strings showinterval=\"4\" winwork=\"1\"><Bundle name=\"ui/a.bundle\"/></strings>", "LoadSplashConfig, string file error!"},
        {"<internal showinterval=\"soon\" winwork=\"1\"><Bundle name=\"ui/a.bundle\"/></internal>", "LoadSplashConfig, string file error!"},
        {"<internal showinterval=\"4\" winwork=\"0\"><Bundle name=\"ui/a.bundle\"/></internal>", nullptr},
        {"<internal showinterval=\"4\" winwork=\"1\"></internal>", nullptr},
    };
    // The first two rows cannot be read: one has the wrong root element, the other an interval
    // that is no number. The last two are well formed but have nothing to run, being switched off
    // for this platform or without a bundle.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        dir.WriteFile("gameconfig/ovloadsplash.cfg", c.text);
        // The return value tells whether the configuration could be read, not whether a splash
        // will run. The last two rows therefore return true and still leave IsSplashWork false.
        EXPECT_EQ(Dlg().LoadSplashConfig(), c.error == nullptr);
        EXPECT_FALSE(Dlg().IsSplashWork());
        if (c.error) {
            EXPECT_TRUE(Logged(c.error));
        }
    }
}

// ---------------------------------------------------------------- the boot

TEST(UpdateDialogBoot, BootReachesTheMainLoopThroughTheRealDialog) {
    // Uses no fixture: the harness starts the whole client. The screens have to be packed into its
    // writable path before Boot, and the singleton dialog is cleared of what earlier tests left in
    // it.
    ClientHarness client;
    ovtest::PackStartupScreens(client.WritablePath());
    OVUIAutoUpdate::Instance().ResetDisplayForTests();
    client.Boot();
    // Gives up after 200 steps and then prints the client's logs, the main clue to where the boot
    // stopped.
    ASSERT_TRUE(client.RunUntilState(OVGame::GameState::State_Game, 200)) << client.ReadLogs();
    EXPECT_TRUE(OVUIAutoUpdate::Instance().IsShow());
    ASSERT_NE(engine::GameObject::Find("/Canvas_Windows/uiupdate"), nullptr);
}

}  // namespace
