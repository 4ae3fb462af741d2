#pragma once
// The first scene the client expects (cameras, "UI_Hidden", the six canvases, an event system)
// with the UI manager prepared on it, a data tree in a temporary folder for UI bundles (written
// with the engine's bundle writer), an optional Lua host whose start script records every call
// the dialogs make into the scripts, and frames in which a driver runs the UI manager's and the
// asset manager's per-frame steps and the timers, as the main loop does.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/BundleWriter.h"
#include "engine/assets/Prefab.h"
#include "tests/support/ClientHarness.h"
#include "tests/support/TempDir.h"

namespace ovtest {

// A dialog screen's root: a prefab node named after the dialog with a panel configuration.
struct DialogScreen {
    std::string name;
    int layer = 1000;
    int canvasType = 0;
    bool fullScreen = false;
    bool active = true;
    // Further components of the root and children below it.
    std::vector<engine::PrefabComponent> components{};
    std::vector<engine::PrefabNode> children{};

    engine::PrefabNode Node() const;
};

// The text of the UI build's manifest with those dependencies per bundle.
std::string UIManifestText(const std::map<std::string, std::vector<std::string>>& dependencies);

// Writes the three UI base bundles into a data tree: "ui/ui.bundle", "ui/material.bundle" (the
// four UI materials) and "ui/dependency.data" holding a manifest with the given dependencies per
// bundle. Usable by any test that boots the client.
void WriteUIBaseBundles(const std::string& root,
                        const std::map<std::string, std::vector<std::string>>& dependencies = {});
inline void WriteUIBaseBundles(const TempDir& dir,
                               const std::map<std::string, std::vector<std::string>>& dependencies = {}) {
    WriteUIBaseBundles(dir.Path(), dependencies);
}
// Everything boot states 1 to 4 load, under a bundle root (the client's "Orvane/resource"
// folder): "shader/shader.bundle", "ui/uifont.bundle" and the UI base bundles, so that a booted
// client reaches the main loop.
void WriteBootBundles(const std::string& root);

class FirstSceneTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a bundle at a path relative to the data tree.
    void WriteBundle(const engine::BundleWriter& writer, const std::string& relative) const;
    // "ui/<name>.ui" holding the screen as its one prefab.
    void WriteDialog(const DialogScreen& screen) const;
    // A dependency bundle (a texture) at the path.
    void WriteDependency(const std::string& relative) const;
    // Asynchronous loads of the bundle wait until ReleaseLoad.
    void HoldLoad(const std::string& relative) const;
    void ReleaseLoad(const std::string& relative) const;

    // Writes the start script (the recorder below, then `extra`), starts the Lua host. The
    // recorder defines MakeDlg(name[, withCommonDestroy]) for a dialog script table that records
    // each notice, and UIManager.onDlgShow / onDlgHide; tables for `dialogs` are made at once.
    void StartScripts(const std::vector<std::string>& dialogs, const std::string& extra = "");
    // Every recorded call so far, in order ("uibag.onDlgState(uibag, 1)", "uibag.onInit()",
    // "UIManager.onDlgShow(uibag)"); ClearCalls forgets them.
    std::vector<std::string> Calls() const;
    void ClearCalls() const;
    // Runs Lua source on the host, failing the test on an error.
    void Run(const std::string& source) const;
    // The value of a Lua expression as text ("nil" for nil).
    std::string Eval(const std::string& expression) const;

    void Frame(float dt = 0.1f) const;
    void Frames(int n, float dt = 0.1f) const;

    std::vector<std::string> ErrorLines() const;
    bool Logged(const std::string& part) const;

    TempDir dir;
};

// The first scene with a bridge rooted in the test's folder that answers as `bridge` says and
// records into `events`, and the start-up screens (update, language, fake screen) packed there.
class StartupScreenTest : public FirstSceneTest {
protected:
    void SetUp() override;

    BridgeConfig bridge;
    std::vector<std::string> events;
};

}  // namespace ovtest
