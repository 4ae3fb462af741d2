// The resource-download dialog: its texts for sizes, speeds and times, and the dialog on a test
// screen over packages read from a test package list: the rows, the refresh tick, the speed
// block, the switches and the refresh timer.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/OVTimerManager.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "tests/support/FirstScene.h"
#include "ui/OVUIManager.h"
#include "ui/OVUIResourceDownload.h"
#include "ui/widgets/UIList.h"
#include "update/OVPatchManager.h"

namespace {

using Dlg = OVUIResourceDownload;
// The 64-bit type keeps products such as 30 * MiB in 64 bits. Fractions multiply first: MiB * 5 /
// 2 is 2621440 bytes, shown as 2.50MB.
constexpr std::int64_t MiB = 1024 * 1024;

// ---- texts

TEST(ResourceDownloadTexts, RowsShowTheShareAndTheSizesInMegabytes) {
    // The row text is what a row is filled with, the tick text is what a refresh writes over it.
    // They differ in the decimals of the percentage, in MB against M and in the width of the
    // brackets, so a test can tell from a row's text which of the two wrote it last.
    struct Case {
        std::int64_t downloaded, size;
        const char* row;
        const char* tick;
        float share;
    } cases[] = {
        {MiB * 5 / 2, 10 * MiB, "25.00%(2.50MB/10.00MB)", "25%（2.50M/10.00M）", 0.25f},
        {0, 3 * MiB, "0.00%(0.00MB/3.00MB)", "0%（0.00M/3.00M）", 0.0f},
        {3 * MiB, 3 * MiB, "100.00%(3.00MB/3.00MB)", "100%（3.00M/3.00M）", 1.0f},
        // The tick truncates: 99.9 % is not yet 100 %.
        {999, 1000, "99.90%(0.00MB/0.00MB)", "99%（0.00M/0.00M）", 0.999f},
        // A package listed without a size: 0 %, not a division by zero.
        {MiB, 0, "0.00%(1.00MB/0.00MB)", "0%（1.00M/0.00M）", 0.0f},
    };
    // For 2.5 of 10 MiB the share is 0.25, giving "25.00%" in the row and "25%" in the tick. For
    // 999 of 1000 bytes both sizes are under a hundredth of a megabyte and print as 0.00, while
    // the share is still 0.999.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.downloaded) + " of " + std::to_string(c.size));
        EXPECT_EQ(Dlg::RowProgressText(c.downloaded, c.size), c.row);
        EXPECT_EQ(Dlg::TickProgressText(c.downloaded, c.size), c.tick);
        EXPECT_FLOAT_EQ(Dlg::DownloadShare(c.downloaded, c.size), c.share);
    }
}

TEST(ResourceDownloadTexts, SpeedIsWholeKilobytesPerSecond) {
    // The speed is in bytes per second and is cut, not rounded: 1.99 KB gives 1, and 1023 bytes
    // give 0.
    struct Case {
        float speed;
        const char* text;
    } cases[] = {
        {500.0f * 1024, "500KB/s"},
        {1023.0f, "0KB/s"},
        {1024.0f * 1.99f, "1KB/s"},
        {0.0f, "0KB/s"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        EXPECT_EQ(Dlg::SpeedText(c.speed), c.text);
    }
}

TEST(ResourceDownloadTexts, TimeLeftIsTruncatedAndNeverNegative) {
    // The remaining bytes go through two steps, first to whole seconds and then to a clock text.
    // 3661 seconds are one hour, one minute and one second.
    struct Case {
        std::int64_t left;
        float speed;
        std::int64_t seconds;
        const char* text;
    } cases[] = {
        {30 * MiB, 500.0f * 1024, 61, "00:01:01"},  // 61.44 s
        {3661, 1.0f, 3661, "01:01:01"},
        {100 * 3600, 1.0f, 100 * 3600, "100:00:00"},  // hours are not cut at a day
        {0, 1024.0f, 0, "00:00:00"},
        {-5 * MiB, 1024.0f, 0, "00:00:00"},  // more downloaded than listed
        {MiB, 0.0f, 0, "00:00:00"},          // no speed: nothing to divide by
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + " at " + std::to_string(c.speed));
        EXPECT_EQ(Dlg::SecondsLeft(c.left, c.speed), c.seconds);
        EXPECT_EQ(Dlg::TimeText(Dlg::SecondsLeft(c.left, c.speed)), c.text);
    }
    // SecondsLeft never hands on a negative value in the cases above, so TimeText's own lower
    // limit is checked directly.
    EXPECT_EQ(Dlg::TimeText(-3), "00:00:00");
}

TEST(ResourceDownloadTexts, TotalInMegabytes) {
    // The downloaded bytes come first, then the full size. No share is worked out, so 0 of 0 needs
    // no special text.
    EXPECT_EQ(Dlg::TotalText(12 * MiB, 30 * MiB), "12.00MB/30.00MB");
    EXPECT_EQ(Dlg::TotalText(0, 0), "0.00MB/0.00MB");
    EXPECT_EQ(Dlg::TotalText(MiB / 4, MiB), "0.25MB/1.00MB");
}

// ---- the dialog

engine::PrefabNode Node(std::string name, std::vector<engine::PrefabComponent> components = {},
                        std::vector<engine::PrefabNode> children = {}, engine::Vector2 size = {100, 100}) {
    engine::PrefabNode node;
    node.name = std::move(name);
    node.layer = 5;
    // Both anchors and the pivot sit at the top left corner. With equal anchors the size is just
    // sizeDelta, whatever the size of the parent.
    node.components.push_back(
        {"RectTransform",
         {{"sizeDelta", {size.x, size.y}}, {"anchorMin", {0, 1}}, {"anchorMax", {0, 1}}, {"pivot", {0, 1}}}});
    for (auto& c : components) node.components.push_back(std::move(c));
    node.children = std::move(children);
    return node;
}

// The text starts empty, so a line that no refresh has written can be recognised by "".
engine::PrefabNode TextNode(std::string name) { return Node(std::move(name), {{"Text", {{"text", ""}}}}); }

// The dialog, the downloader and the timer manager are shared instances, so the fixture resets the
// downloader around each test and the timer test compares counts instead of expecting fixed ones.
class ResourceDownloadTest : public ovtest::FirstSceneTest {
protected:
    // The order matters: the downloader is reset first, then the bundles and the package list are
    // put into the test directory, and only then is the UI manager started. Scripts and dialogs
    // follow once its resources are ready.
    void SetUp() override {
        FirstSceneTest::SetUp();
        Patches().ResetForTests();
        // The lambda holds this fixture and records script calls by name, so it must not be called
        // after the test object is gone.
        Patches().SetScriptCaller([this](const std::string& name) { m_ScriptCalls.push_back(name); });
        ovtest::WriteUIBaseBundles(dir);
        WriteScreen();
        // Two packages: 10 MB and 20 MB.
        WriteFile("gameconfig/package.xml",
                  "<packages><name>extra</name><version>1</version><url>http://127.0.0.1:9/</url>" +
                      Package("a.patch", "Maps", 10 * MiB) + Package("b.patch", "Voices", 20 * MiB) + "</packages>");
        OVUIManager::Instance().Init();
        // Preparing takes some frames. The limit makes a failure end in the assertion below
        // instead of an endless loop.
        for (int i = 0; i < 20 && !OVUIManager::Instance().ResourcePrepared; ++i) Frame();
        ASSERT_TRUE(OVUIManager::Instance().ResourcePrepared);
        StartScripts({"uiresourcedownload"});
        OVUIManager::Instance().InitAllUIDlgs();
    }
    // A test may leave the downloader running, so it is stopped and reset before the base fixture
    // takes the scene down.
    void TearDown() override {
        Patches().Stop(false);
        Patches().ResetForTests();
        FirstSceneTest::TearDown();
    }

    static OVPatchManager& Patches() { return OVPatchManager::Instance(); }
    static Dlg& Download() { return Dlg::Instance(); }
    // Show checks that the widgets used most are bound, so tests call it before they reach through
    // this pointer.
    static Monouiresourcedownload* Ui() { return Download().GetRoot(); }

    // The size is in bytes. The strings are joined without escaping, so a file name or title must
    // not contain XML markup characters.
    static std::string Package(const std::string& file, const std::string& title, std::int64_t size) {
        return "<package><PatchName>" + file + "</PatchName><MD5>00000000000000000000000000000000</MD5><PatchTitle>" +
               title + "</PatchTitle><Size>" + std::to_string(size) + "</Size><Type>res</Type></package>";
    }
    // Missing folders are created first because the stream does not make them. Binary mode writes
    // the text without translating line ends.
    void WriteFile(const std::string& relative, const std::string& text) const {
        const std::filesystem::path path = std::filesystem::path(dir.Path()) / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }
    // The node names are the contract with the dialog: it reaches its widgets under names such as
    // uilist_downloadlist and toggle_download, and the tests look up a row's children by name as
    // well.
    void WriteScreen() const {
        ovtest::DialogScreen screen{.name = "uiresourcedownload"};
        // This is the template that the list names in TemplateItem. Its 400 by 50 matches the
        // list's cell, so a view 500 high has room for ten rows and both packages fit without
        // scrolling.
        const engine::PrefabNode row =
            Node("item", {},
                 {TextNode("text_resourcename"), TextNode("text_progress"), Node("slider_progress", {{"Slider", {}}})},
                 {400, 50});
        const engine::PrefabNode list =
            Node("uilist_downloadlist", {{"UIList",
                   {{"IsLoopMode", true}, {"cellWidth", 400}, {"cellHeight", 50}, {"maxPerLine", 1}, {"TemplateItem", "item"}}}},
                 {row}, {400, 0});
        // An explicit empty object, because a default json value would be null and not an object
        // without fields.
        const auto empty = nlohmann::json::object();
        screen.children = {
            Node("group_downloadlist", {},
                 {Node("scrollview_downloadlist", {{"UILoopScrollRect", empty}, {"RectMask2D", empty}},
                       {Node("viewport", {}, {list}, {400, 500})}, {400, 500})}),
            Node("group_downloadinfo", {},
                 {Node("toggle_download", {{"Toggle", empty}}), Node("toggle_wifi", {{"Toggle", empty}}),
                  TextNode("text_speed"), TextNode("text_time"), TextNode("text_progress_total")}),
        };
        WriteDialog(screen);
    }

    // The frames here pass zero seconds, so the dialog comes up without using any of the refresh
    // timer's time. An ASSERT only leaves this helper, which is why callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    void Show() {
        Download().SetShow(true);
        for (int i = 0; i < 10 && !Download().IsShow(); ++i) Frame(0);
        ASSERT_TRUE(Download().IsShow()) << "the screen did not come up";
        ASSERT_TRUE(Ui()->uilist_downloadlist && Ui()->toggle_download && Ui()->text_speed) << "bound";
    }
    // The loop view adds a line of rows in each frame until its view is covered.
    void FillRows() const {
        // With one row to a line, four frames are more than two packages need, and at zero seconds
        // they do not bring on a refresh.
        for (int i = 0; i < 4; ++i) Frame(0);
    }
    // The rows belong to the list, and the pointers follow the package order: row 0 is "Maps", row
    // 1 is "Voices".
    static std::vector<engine::GameObject*> Rows() {
        std::vector<engine::GameObject*> rows;
        UIList* list = Ui()->uilist_downloadlist.Get();
        for (int i = 0; i < list->GetItemCount(); ++i) rows.push_back(list->GetItemByIndex(i));
        return rows;
    }
    static std::string RowText(engine::GameObject* row, const char* child) {
        engine::Transform* t = row->GetTransform()->Find(child);
        return t ? t->GetGameObject()->GetComponent<engine::Text>()->text() : "<none>";
    }
    static float RowSlider(engine::GameObject* row) {
        return row->GetTransform()->Find("slider_progress")->GetGameObject()->GetComponent<engine::Slider>()->value();
    }
    // Other parts of the UI may have timers in the same channel, so the number is only useful
    // compared with an earlier one.
    static std::size_t UITimers() { return OVTimerManager::Instance().TimerCount(OVTimerManager::ETimerChannel::UI); }

    std::vector<std::string> m_ScriptCalls;
};

TEST_F(ResourceDownloadTest, IsTheLanguageCopyOfItsScreenMadeWithTheBuiltInDialogs) {
    EXPECT_EQ(Download().GetLuaName(), "uiresourcedownload");
    EXPECT_EQ(Download().GetResFileName(), "ui/uiresourcedownload.ui");
    // Comparing addresses shows that the manager's entry and the dialog's own Instance() are one
    // object.
    EXPECT_EQ(OVUIManager::GetUIDlgByLuaName("uiresourcedownload").get(), &Download());
}

TEST_F(ResourceDownloadTest, RowsAreFilledAndFollowTheTick) {
    ASSERT_NO_FATAL_FAILURE(Show());
    FillRows();
    ASSERT_EQ(Patches().GetTotalFileCount(), 2);
    std::vector<engine::GameObject*> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(RowText(rows[0], "text_resourcename"), "Maps");
    EXPECT_EQ(RowText(rows[0], "text_progress"), "0.00%(0.00MB/10.00MB)");
    EXPECT_EQ(RowText(rows[1], "text_resourcename"), "Voices");

    // Writing the size into the package stands in for a transfer, so no network is needed.
    Patches().GetPatchInfo(0)->AlreadyDownloadedSize = MiB * 5 / 2;
    Frame(0.05f);
    EXPECT_EQ(RowText(rows[0], "text_progress"), "25%（2.50M/10.00M）");
    EXPECT_FLOAT_EQ(RowSlider(rows[0]), 0.25f);
    // The second package has not moved, yet its text has changed to the tick's form: a tick
    // rewrites the rows whether or not they progressed.
    EXPECT_EQ(RowText(rows[1], "text_progress"), "0%（0.00M/20.00M）");
    // The total sums both packages, 2.5 of 10 + 20 MB, and the first tick after showing already
    // writes it.
    EXPECT_EQ(Ui()->text_progress_total->text(), "2.50MB/30.00MB");
}

TEST_F(ResourceDownloadTest, StoppedShowsNoSpeedAndSwitchesDriveTheDownloader) {
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_FALSE(Ui()->toggle_download->isOn());
    Frame(0.05f);
    EXPECT_EQ(Ui()->text_speed->text(), "0KB/s");
    EXPECT_EQ(Ui()->text_time->text(), "00:00:00");

    // Setting the toggle raises its change event, and the dialog's handler starts the downloader.
    // Switching it off stops it and also marks the pause as the user's.
    Ui()->toggle_download->SetIsOn(true);
    EXPECT_TRUE(Patches().IsRunning());
    EXPECT_FALSE(Patches().PauseByUser());
    EXPECT_EQ(Download().LastUpdateSpeedTime(), 0.0f) << "the speed line refreshes at the next tick";
    Ui()->toggle_download->SetIsOn(false);
    EXPECT_FALSE(Patches().IsRunning());
    EXPECT_TRUE(Patches().PauseByUser()) << "the user's pause";

    // The switch carries straight over: on allows downloading without wifi, off forbids it.
    Ui()->toggle_wifi->SetIsOn(false);
    EXPECT_FALSE(Patches().DownloadWithoutWifi());
    Ui()->toggle_wifi->SetIsOn(true);
    EXPECT_TRUE(Patches().DownloadWithoutWifi());
}

TEST_F(ResourceDownloadTest, TheDownloadSwitchShowsOffWhenNoPackageIsLeft) {
    ASSERT_NO_FATAL_FAILURE(Show());
    Ui()->toggle_download->SetIsOn(true);
    ASSERT_TRUE(Patches().IsRunning());
    // With both packages marked as downloaded, the next Update finds nothing left to fetch and
    // stops by itself.
    for (int i = 0; i < Patches().GetTotalFileCount(); ++i)
        Patches().GetPatchInfo(i)->State = OVPatchManager::PatchFileState::Downloaded;
    Patches().Update();
    EXPECT_FALSE(Patches().IsRunning());
    EXPECT_FALSE(Ui()->toggle_download->isOn());
    // Switching the toggle off through its event would have set the user's pause, as the test
    // above shows. It staying false proves that the toggle was only redrawn.
    EXPECT_FALSE(Patches().PauseByUser()) << "the refresh raises no change event";
    EXPECT_EQ(m_ScriptCalls, std::vector<std::string>{"OVAward.onResourceDownloadFinish"});
}

TEST_F(ResourceDownloadTest, ShowHideShowLeavesOneTimer) {
    const std::size_t before = UITimers();
    ASSERT_NO_FATAL_FAILURE(Show());
    EXPECT_EQ(UITimers(), before + 1);
    Download().SetShow(false);
    Frames(2, 0.05f);
    ASSERT_NO_FATAL_FAILURE(Show());
    // A timer left over from the first showing would make this before + 2.
    EXPECT_EQ(UITimers(), before + 1);
    EXPECT_NE(OVTimerManager::Instance().FindTimer(Download().TimerId()), nullptr);
}

TEST_F(ResourceDownloadTest, TotalLineWaitsHalfASecondOfGameTime) {
    ASSERT_NO_FATAL_FAILURE(Show());
    // The first tick writes the total line and starts the wait that the next steps measure.
    Frame(0.05f);
    ASSERT_EQ(Ui()->text_progress_total->text(), "0.00MB/30.00MB");
    Patches().GetPatchInfo(1)->AlreadyDownloadedSize = 3 * MiB;
    // Four frames of 0.05 s make 0.2 s, short of the half second.
    Frames(4, 0.05f);
    EXPECT_EQ(Ui()->text_progress_total->text(), "0.00MB/30.00MB") << "refreshed too early";
    EXPECT_EQ(RowText(Rows()[1], "text_progress"), "15%（3.00M/20.00M）") << "the rows follow every tick";
    // Together with the four before, this is 0.6 s, which is past the half second.
    Frames(8, 0.05f);
    EXPECT_EQ(Ui()->text_progress_total->text(), "3.00MB/30.00MB");
}

TEST_F(ResourceDownloadTest, ARowWithoutAPackageEndsTheTick) {
    ASSERT_NO_FATAL_FAILURE(Show());
    FillRows();
    const std::vector<engine::GameObject*> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    // The package list is gone (read again and found empty): nothing is refreshed.
    Patches().ResetForTests();
    Frame(0.05f);
    // The row keeps the text it was filled with, in the row's form, so not even the first row was
    // touched by the tick.
    EXPECT_EQ(RowText(rows[0], "text_progress"), "0.00%(0.00MB/10.00MB)");
    // Still the empty text from the prefab: the tick ended before it reached the speed block.
    EXPECT_EQ(Ui()->text_speed->text(), "");
    EXPECT_EQ(Ui()->text_progress_total->text(), "");
}

}  // namespace
