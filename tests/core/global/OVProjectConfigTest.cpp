// The desktop launcher's localisation folder: looked for at every read until found, then kept.

#include <gtest/gtest.h>

#include <filesystem>

#include "core/OVDeviceManager.h"
#include "core/OVProjectConfig.h"
#include "engine/core/Application.h"
#include "tests/support/TempDir.h"

namespace {

// The stages build on each other through one shared instance, so their order matters: each failed
// read must leave nothing stored, or the later file would not be seen.
TEST(OVProjectConfig, LooksAgainUntilTheFolderIsFoundThenKeepsIt) {
    ovtest::TempDir tree;
    tree.MakeDir("bin/data");
    // The launcher file is written at the root of the tree, two levels above this data path.
    engine::Application::SetDataPath(tree.Join("bin/data"));
    const std::string file = "projectconfig/launcherconfig.xml";
    OVProjectConfig& config = OVProjectConfig::Instance();

    EXPECT_EQ(config.QeLocalizationPath(), "");  // a phone: no launcher file

    tree.WriteFile(file, "<launcher><LocalizationDIR Path=\"C:\\x\"/></launcher>");
    EXPECT_EQ(config.QeLocalizationPath(), "");  // no "project" element

    tree.WriteFile(file, "<project><Other/></project>");
    EXPECT_EQ(config.QeLocalizationPath(), "");  // no folder entry

    tree.WriteFile(file,
                   "<?xml version=\"1.0\"?>\n<project>\n  <LocalizationDIR Path=\"D:\\Game\\loc\\en\"/>\n</project>");
    // The backslashes of the stored Windows path come back as forward slashes.
    EXPECT_EQ(config.QeLocalizationPath(), "D:/Game/loc/en");

    // With the file gone, the same answer can only come from the stored path.
    std::filesystem::remove(tree.Join(file));
    EXPECT_EQ(config.QeLocalizationPath(), "D:/Game/loc/en");
    // The data path is global and would otherwise still point into the deleted folder.
    engine::Application::ResetForTests();
}

TEST(OVDeviceManager, FixedAnswers) {
    OVDeviceManager::Instance().Init();
    EXPECT_TRUE(OVDeviceManager::Instance().IsSupportSpecialEffect());
    EXPECT_FALSE(OVDeviceManager::Instance().IsSupportRealtimeShadow());
}

}  // namespace
