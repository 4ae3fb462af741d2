#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/OVLogManager.h"
#include "tests/support/TempDir.h"
#include "ui/OVUILog.h"
#include "update/OVAutoUpdate.h"

namespace {

using ::testing::HasSubstr;

std::string Md5Sum(const std::string& path) {
    std::string out;
    if (FILE* p = popen(("md5sum '" + path + "'").c_str(), "r")) {
        char buffer[128];
        if (fgets(buffer, sizeof(buffer), p)) out.assign(buffer, 32);
        pclose(p);
    }
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

TEST(CreateMD5Hash, KnownValuesInEveryForm) {
    struct Case {
        std::string data;
        std::string md5;
    };
    const std::vector<Case> cases = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"The quick brown fox jumps over the lazy dog", "9E107D9D372BB6826BD81D3542A419D6"},
    };
    for (const Case& c : cases) {
        std::istringstream stream(c.data);
        EXPECT_EQ(OVAutoUpdate::CreateMD5Hash(stream), c.md5);
        const std::vector<std::uint8_t> bytes(c.data.begin(), c.data.end());
        EXPECT_EQ(OVAutoUpdate::CreateMD5Hash(std::span<const std::uint8_t>(bytes)), c.md5);
    }
}

TEST(CreateMD5Hash, FilesAcrossChunksMatchMd5sum) {
    ovtest::TempDir dir;
    std::mt19937 gen(11);
    for (std::size_t size : {std::size_t(0), std::size_t(1) << 20, (std::size_t(3) << 20) + 17}) {
        std::string data(size, '\0');
        for (char& c : data) c = static_cast<char>(gen());
        const std::string name = "f" + std::to_string(size);
        dir.WriteFile(name, data);
        const auto hash = OVAutoUpdate::CreateMD5Hash(dir.Join(name));
        ASSERT_TRUE(hash.has_value());
        EXPECT_EQ(*hash, Md5Sum(dir.Join(name))) << size;
    }
}

TEST(CreateMD5Hash, MissingFileIsNoHash) {
    OVLogManager::Instance().InitUILog();
    ovtest::TempDir dir;
    EXPECT_FALSE(OVAutoUpdate::CreateMD5Hash(dir.Join("none.zip")).has_value());
    EXPECT_FALSE(OVAutoUpdate::CreateMD5Hash(dir.Path()).has_value());
    std::string all;
    for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines()) all += line + "\n";
    EXPECT_THAT(all, HasSubstr("CreateMD5, cant find patch file! File: " + dir.Join("none.zip")));
}

}  // namespace
