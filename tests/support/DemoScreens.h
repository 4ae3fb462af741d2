#pragma once
// The framework dialogs' screens as the demo ships them (examples/demo-src/ui/<name>.ui), packed
// with the bundle writer into a test's bundle folder, so that tests and the demo use one layout.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/assets/BundleWriter.h"

namespace ovtest {

inline void PackDemoScreen(const std::string& bundleRoot, const std::string& relative) {
    const std::string source = std::string(OV_TEST_SOURCE_DIR) + "/examples/demo-src/" + relative;
    const std::filesystem::path out = std::filesystem::path(bundleRoot) / relative;
    std::filesystem::create_directories(out.parent_path());
    std::string error;
    ASSERT_TRUE(engine::BundleWriter::PackDirectory(source, out.string(), error)) << relative << ": " << error;
}

// "ui/uiupdate.ui", "ui/uilanguage.ui" and "ui/uifakescreen.ui".
inline void PackStartupScreens(const std::string& bundleRoot) {
    PackDemoScreen(bundleRoot, "ui/uiupdate.ui");
    PackDemoScreen(bundleRoot, "ui/uilanguage.ui");
    PackDemoScreen(bundleRoot, "ui/uifakescreen.ui");
}

}  // namespace ovtest
