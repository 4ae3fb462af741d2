// The UI's part of the boot: prepared from its base bundles in boot state 3, it ends the wait
// of boot state 4; without one of them the boot says why it waits.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/BundleWriter.h"
#include "resources/OVAssetsManager.h"
#include "tests/support/ClientHarness.h"
#include "tests/support/FirstScene.h"
#include "ui/OVDlgBase.h"
#include "ui/OVFirstScene.h"
#include "ui/OVUIManager.h"

namespace {

// The bundles and the first scene must exist before Boot. The canvas check and the missing log
// line show that the manager found the scene, not merely that the boot reached its last state.
TEST(UIBoot, TheBaseBundlesEndTheWaitForTheUI) {
    ClientHarness client;
    ovtest::WriteBootBundles(client.WritablePath());
    OVFirstScene::EnsureBuilt();
    client.Boot();
    ASSERT_TRUE(client.RunUntilState(OVGame::GameState::State_Game, 80));
    EXPECT_TRUE(OVUIManager::Instance().ResourcePrepared);
    EXPECT_NE(OVUIManager::Instance().GetCanvas(0), nullptr);
    EXPECT_EQ(client.ReadLogs().find("not find canvas"), std::string::npos);
}

TEST(UIBoot, AMissingBaseBundleIsLoggedAndTheBootWaits) {
    ClientHarness client;
    ovtest::WriteBootBundles(client.WritablePath());
    // The complete set is written first and one file is then taken away, so the missing ui.bundle
    // is the only difference from the test above.
    std::filesystem::remove(client.WritablePath() + "ui/ui.bundle");
    OVFirstScene::EnsureBuilt();
    client.Boot();
    EXPECT_FALSE(client.RunUntilState(OVGame::GameState::State_Game, 80));
    // The boot neither fails nor skips ahead: after the same limit of 80 it is still in
    // State_Start, and the log names the bundle.
    EXPECT_EQ(client.State(), OVGame::GameState::State_Start);
    EXPECT_NE(client.ReadLogs().find("UI base bundle ui/ui.bundle failed to load"), std::string::npos);
}

// The demo's first dialog, from its bundle sources, shown by the lines the demo's start script
// carries.
TEST(UIBoot, TheDemoStartScriptShowsItsFirstDialog) {
    ClientHarness client;
    // The demo's own UI bundles replace the test's base bundles.
    ovtest::WriteBootBundles(client.WritablePath());
    const std::filesystem::path sources = std::filesystem::path(OV_TEST_SOURCE_DIR) / "examples/demo-src/ui";
    int packed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(sources)) {
        // Each subdirectory is packed into one bundle that takes the directory's name, so a
        // directory "uidemo.ui" becomes "ui/uidemo.ui". Loose files are passed over.
        if (!entry.is_directory()) continue;
        const std::string out = client.WritablePath() + "ui/" + entry.path().filename().string();
        std::string error;
        ASSERT_TRUE(engine::BundleWriter::PackDirectory(entry.path().string(), out, error)) << error;
        ++packed;
    }
    // An empty source directory would leave the loop without a failure, so the count and the
    // expected bundle are checked separately.
    EXPECT_GT(packed, 0);
    ASSERT_TRUE(std::filesystem::exists(client.WritablePath() + "ui/uidemo.ui"));
    // The stream is a temporary that closes at the end of this statement, so the script is
    // completely on disk before Boot. The script's init asks for the dialog, and the printed lines
    // are looked for in the log below.
    std::ofstream(client.Root() + "/gameconfig/lua/ovgameclient.lua") << R"lua(
OVGameClient = {}
function OVGameClient.init(...) CS_GetUIDlg("uidemo"):SetShow(true) end
function OVGameClient.update(t) end
function OVGameClient.onAppQuit(t) end
uidemo = {}
function uidemo.onDlgState(self, state) print("demo: uidemo state " .. state) end
function uidemo.onDlgShow(self, shown) end
function uidemo.onInit() print("demo: uidemo.onInit") end
function uidemo.onShow() print("demo: uidemo shown") end
UIManager = {}
function UIManager.onDlgShow(dlg) end
function UIManager.onDlgHide(dlg) end
)lua";
    OVFirstScene::EnsureBuilt();
    client.Boot();
    ASSERT_TRUE(client.RunUntilState(OVGame::GameState::State_Game, 80));
    // The dialog is requested while the scripts start. These extra frames give it time to load and
    // show.
    client.Frames(5);
    // GetUIDlgByLuaName makes a dialog for a name it does not know, so a non-null result alone
    // proves little. IsShow and the root below show that it is the one the script opened.
    auto dlg = std::dynamic_pointer_cast<OVDlgBase<OVMonoDlg>>(OVUIManager::GetUIDlgByLuaName("uidemo"));
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(dlg->IsShow());
    // Null means that the table holds no bundles for this dialog beyond the shared ones.
    EXPECT_EQ(OVUIManager::Instance().GetUIDependency("ui/uidemo.ui"), nullptr);
    ASSERT_NE(dlg->GetRoot(), nullptr);
    EXPECT_NE(dlg->GetRoot()->GetTransform()->Find("title"), nullptr);
    const std::string logs = client.ReadLogs();
    EXPECT_NE(logs.find("LUA: demo: uidemo.onInit"), std::string::npos) << logs;
    EXPECT_NE(logs.find("LUA: demo: uidemo shown"), std::string::npos);
}

}  // namespace
