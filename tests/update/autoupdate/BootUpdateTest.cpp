/*
 * Boots the whole client through its harness and checks how the boot and the updater depend on
 * each other. One test serves a package from nginx and steps frames until the client starts, then
 * verifies that the package's data and start script are the ones in use. The other boots without
 * update content and shows that the boot stands still until the error prompt is answered. The
 * updater and dialog singletons are reset before Boot(), and the application's state is reset at
 * the end of each test.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "core/OVGame.h"
#include "engine/core/Application.h"
#include "resources/OVArchiveManager.h"
#include "tests/support/ClientHarness.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/UpdateContent.h"
#include "ui/OVUIAutoUpdate.h"
#include "update/OVAutoUpdate.h"

namespace {

// The updater accepts served configuration and update information only with this prefix.
const std::string kHeader = "<!--servercfg-->";

// The boot on an Android device runs the updater in state 3 and starts the client only once the
// package is in place, so the start script that state 4 runs is the one the package brought.
TEST(BootUpdate, AndroidBootAppliesThePackageBeforeTheStartScriptRuns) {
    ClientHarness client({0, PlatformHelper::RuntimePlatform::Android, true});
    ovtest::TempDir web;
    web.MakeDir("cfg");
    ovtest::NginxServer nginx(web.Path());
    std::string error;
    ASSERT_TRUE(nginx.Start(&error)) << error;
    // Read after the start of nginx, because the port is needed for the addresses in the local
    // info.
    const std::string base = "http://localhost:" + std::to_string(nginx.Port());
    // Builds the installed version 1, the packaged version 2 and the text expected at the end, so
    // the three differ only in their version.
    auto localInfo = [&](int version) {
        return "<localinfo><local><UpdateInfoURL1>" + base + "/cdn</UpdateInfoURL1><ServerlistURL>" + base +
               "/cfg</ServerlistURL><AnnouncementURL>" + base + "/cfg</AnnouncementURL><version>" +
               std::to_string(version) + "</version></local></localinfo>";
    };
    ovtest::TempDir tree;  // only for the helpers: the client's tree is client.Root()
    // Creates the parent folders first because an output stream does not. The temporary stream
    // closes at the end of the statement, so the content is on disk before the client boots.
    auto write = [](const std::string& path, const std::string& content) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << content;
    };
    write(client.Root() + "/gameconfig/localinfo.xml", localInfo(1));
    // The updater stops with UE_InitFailed when this file is missing.
    write(client.Root() + "/gameconfig/autoupdate.string", "<strings><Platform>id</Platform></strings>");
    web.WriteFile("cfg/server.cfg", kHeader + "<table/>");
    web.WriteFile("cfg/announcement.cfg", kHeader + "<a/>");
    tree.WriteFile("pkg/gameconfig/localinfo.xml", localInfo(2));
    // A minimal start script with the three functions defined as stubs. It exists only in the
    // package, so finding it later proves that the package was applied.
    tree.WriteFile("pkg/gameconfig/lua/ovgameclient.lua",
                   "OVGameClient = OVGameClient or {}\n"
                   "function OVGameClient.init(...) print('start script of data version 2') end\n"
                   "function OVGameClient.update(t) end\n"
                   "function OVGameClient.onAppQuit(t) end\n");
    updtest::ZipFolder(tree.Join("pkg"), web.Join("p2.zip"));
    // Taken after zipping and in upper case, since the updater compares the digest exactly.
    const std::string md5 = updtest::Md5Upper(web.Join("p2.zip"));
    web.WriteFile("cdn/1/updateinfo.xml", kHeader +
                                              "<update><version>2</version><PatchName>p2.zip</PatchName><PatchURL>" +
                                              base + "/p2.zip</PatchURL><MD5>" + md5 + "</MD5></update>");
    // Asked for once the package has raised the data to version 2; equal versions let the updater
    // finish.
    web.WriteFile("cdn/2/updateinfo.xml", kHeader + "<update><version>2</version></update>");

    OVAutoUpdate::Instance().ResetForTests();
    OVUIAutoUpdate::Instance().ResetDisplayForTests();
    client.Boot();
    // Only client frames are stepped here and never the updater itself, so the boot has to drive
    // it.
    ASSERT_TRUE(
        updtest::PumpUntil([&] { client.Frame(); }, [&] { return client.State() == OVGame::GameState::State_Start; }))
        << "boot state " << static_cast<int>(client.State()) << ", updater "
        << OVAutoUpdate::StateName(OVAutoUpdate::Instance().CurState()) << "\n"
        << client.ReadLogs();
    EXPECT_EQ(OVAutoUpdate::Instance().GetCurVersion(), 2);
    std::ifstream applied(client.Root() + "/autoupdate/gameconfig/localinfo.xml");
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(applied)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, localInfo(2));
    // The path leads into the update folder, so a lookup of the script yields the copy from the
    // package.
    EXPECT_EQ(OVArchiveManager::GetPath("gameconfig/lua/ovgameclient.lua"),
              client.Root() + "/bin/data/../../autoupdate/gameconfig/lua/ovgameclient.lua");
    const auto updateFinish = std::find(client.events.begin(), client.events.end(), "talk H3D_4UpdateFinish");
    const auto unzipFinish = std::find(client.events.begin(), client.events.end(), "talk Update_4UnzipPatchFinish");
    // The package has to be unpacked before the boot reports the end of the update. If the unzip
    // event is missing, its iterator is the end and the comparison fails.
    EXPECT_LT(unzipFinish, updateFinish);
    engine::Application::ResetForTests();
}

// Without update content the updater stops at its error prompt; a player (or a test) that answers
// "enter" lets the boot go on with the data it has.
TEST(BootUpdate, ErrorPromptAnsweredWithEnterLetsTheBootGoOn) {
    ClientHarness client({0, PlatformHelper::RuntimePlatform::IPhonePlayer, true});
    OVAutoUpdate::Instance().ResetForTests();
    OVUIAutoUpdate::Instance().ResetDisplayForTests();
    client.Boot();
    // The false result is the expected one: the boot must not pass the updater while the prompt is
    // open.
    EXPECT_FALSE(client.RunUntilState(OVGame::GameState::State_Start, 60)) << "waits for the answer";
    EXPECT_EQ(OVAutoUpdate::Instance().CurState(), OVAutoUpdate::UpdateState::US_WaitForErrorComfirm);
    EXPECT_EQ(OVAutoUpdate::Instance().GetLastError(), OVAutoUpdate::UpdateError::UE_InitFailed);
    EXPECT_TRUE(OVUIAutoUpdate::Instance().IsErrorComfirmShown());

    // Stores an answer instead of pressing a button; the frames stepped below pick it up.
    OVUIAutoUpdate::Instance().SetPromptAnswer(OVUIAutoUpdate::PromptAnswer::Accept);
    EXPECT_TRUE(client.RunUntilState(OVGame::GameState::State_Start, 5));
    EXPECT_EQ(OVAutoUpdate::Instance().CurState(), OVAutoUpdate::UpdateState::US_Finished);
    // Reachability and the quit request are process-wide and would carry over to later tests.
    engine::Application::ResetForTests();
}

}  // namespace
