// The simplified-to-traditional tables and conversions.

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

#include "core/OVChineseConverter.h"

namespace {

using CC = OVChineseConverter;

TEST(ChineseTables, ParallelUniqueAndInSetOrder) {
    ASSERT_EQ(CC::chs.size(), CC::cht.size());
    // The first level of GB 2312 (3,755 characters) and the 1,000 second-level characters with a
    // traditional form of their own.
    EXPECT_EQ(CC::chs.size(), 4755u);
    EXPECT_EQ(CC::chs.substr(0, 10), U"啊阿埃挨哎唉哀皑癌蔼");
    EXPECT_EQ(CC::cht.substr(0, 10), U"啊阿埃挨哎唉哀皚癌藹");
    EXPECT_EQ(CC::chs[3754], U'座');  // the last character of the first level

    std::set<char32_t> seen(CC::chs.begin(), CC::chs.end());
    EXPECT_EQ(seen.size(), CC::chs.size()) << "a character occurs twice";

    std::size_t differ = 0;
    for (std::size_t i = 0; i < CC::chs.size(); ++i) {
        if (CC::chs[i] != CC::cht[i]) ++differ;
        // Every second-level entry is there because its forms differ.
        if (i >= 3755) {
            EXPECT_NE(CC::chs[i], CC::cht[i]) << i;
        }
        // Every entry is one CJK character.
        EXPECT_GE(CC::chs[i], 0x4E00u);
        EXPECT_GE(CC::cht[i], 0x3400u);
    }
    EXPECT_EQ(differ, 2314u);
}

TEST(ChineseConversion, KnownPairs) {
    const struct {
        char32_t chs, cht;
    } pairs[] = {
        {U'皑', U'皚'}, {U'蔼', U'藹'}, {U'爱', U'愛'}, {U'国', U'國'}, {U'门', U'門'},
        {U'马', U'馬'}, {U'书', U'書'}, {U'鞒', U'鞽'}, {U'啊', U'啊'},
    };
    for (const auto& p : pairs) EXPECT_EQ(CC::Chs2Cht(p.chs), p.cht) << static_cast<unsigned>(p.chs);
    // Characters outside the table stay as they are.
    EXPECT_EQ(CC::Chs2Cht(U'愛'), U'愛');
    EXPECT_EQ(CC::Chs2Cht(U'A'), U'A');
}

TEST(ChineseConversion, Texts) {
    EXPECT_EQ(CC::Chs2Cht("我爱中国"), "我愛中國");
    EXPECT_EQ(CC::Chs2Cht("Hi, 马!"), "Hi, 馬!");
    EXPECT_EQ(CC::Chs2Cht(""), "");
    // A text without simplified-only characters comes back equal.
    for (const char* same : {"Hello 123", "中文", "我們的愛", "日本語のテキスト"}) EXPECT_EQ(CC::Chs2Cht(same), same);
    // Bytes that are not UTF-8 pass through untouched, around converted characters.
    const std::string broken = std::string("\xE7\x88") + "爱" + "\xFF";
    EXPECT_EQ(CC::Chs2Cht(broken), std::string("\xE7\x88") + "愛" + "\xFF");
}

}  // namespace
