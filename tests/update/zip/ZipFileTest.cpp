#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/OVLogManager.h"
#include "resources/ZipFile.h"
#include "tests/support/TempDir.h"
#include "ui/OVUILog.h"

namespace {

namespace fs = std::filesystem;
using OVZip::ZipFile;
using ::testing::HasSubstr;

int Shell(const std::string& command) { return std::system(command.c_str()); }

std::string Quote(const std::string& path) { return "'" + path + "'"; }

class ZipTest : public ::testing::Test {
protected:
    void SetUp() override { OVLogManager::Instance().InitUILog(); }

    // Starts the unzip and polls its flag with a deadline; the outcome.
    bool UnzipAndWait(const std::string& archive, const std::string& dst) {
        if (!ZipFile::UnZip(archive, dst)) return false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (ZipFile::Unzipping()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "unzip did not end";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return ZipFile::UnzipSuccess();
    }

    // An archive holding exactly these entries (name, data; a name ending in "/" is a folder
    // entry), made with the zip library so that names no archiver would write can be tested.
    std::string MakeArchive(const std::string& relative,
                            const std::vector<std::pair<std::string, std::string>>& entries,
                            zip_int32_t method = ZIP_CM_STORE) {
        const std::string path = m_Dir.Join(relative);
        int error = 0;
        zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        EXPECT_NE(za, nullptr);
        for (const auto& [name, data] : entries) {
            if (name.ends_with('/')) {
                EXPECT_GE(zip_dir_add(za, name.c_str(), ZIP_FL_ENC_RAW), 0) << name;
                continue;
            }
            zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
            const zip_int64_t index = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_RAW);
            EXPECT_GE(index, 0) << name;
            zip_set_file_compression(za, static_cast<zip_uint64_t>(index), method, 0);
        }
        EXPECT_EQ(zip_close(za), 0);
        return path;
    }

    static std::string Logs() {
        std::string all;
        for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines()) all += line + "\n";
        return all;
    }

    // Every file name anywhere under the temporary folder.
    std::vector<std::string> AllNamed(const std::string& name) const {
        std::vector<std::string> found;
        for (const auto& e : fs::recursive_directory_iterator(m_Dir.Path())) {
            if (e.path().filename() == name) found.push_back(e.path().string());
        }
        return found;
    }

    ovtest::TempDir m_Dir;
};

TEST_F(ZipTest, ArchiveMadeByZipUnpacksIdenticalToItsSource) {
    std::mt19937 gen(3);
    std::string random(300000, '\0');
    for (char& c : random) c = static_cast<char>(gen());
    m_Dir.WriteFile("src/tree/random.bin", random);
    m_Dir.WriteFile("src/tree/text/repeated.txt", std::string(500000, 'a'));
    m_Dir.WriteFile("src/tree/text/deeper/still/empty.txt", "");
    m_Dir.WriteFile("src/tree/gameconfig/ovinternal.cfg", "config\r\n");
    m_Dir.MakeDir("src/tree/emptyfolder");
    ASSERT_EQ(Shell("cd " + Quote(m_Dir.Join("src")) + " && zip -qr ../tree.zip tree"), 0);

    const std::string archive = m_Dir.Join("tree.zip");
    ASSERT_TRUE(UnzipAndWait(archive, m_Dir.Join("dst")));
    EXPECT_EQ(Shell("diff -r " + Quote(m_Dir.Join("src/tree")) + " " + Quote(m_Dir.Join("dst/tree"))), 0);
    EXPECT_EQ(ZipFile::UnzippedSize(), static_cast<std::int64_t>(random.size() + 500000 + 8));
    EXPECT_EQ(ZipFile::NeedUnzippedSize(), static_cast<std::int64_t>(fs::file_size(archive)));
    EXPECT_GT(ZipFile::UnzippedSize(), ZipFile::NeedUnzippedSize()) << "compressible data passes a ratio of 1";
    EXPECT_EQ(ZipFile::SrcFile(), archive);
    EXPECT_THAT(Logs(), HasSubstr("ZipFile.Decompress CreateDirectory: " + m_Dir.Join("dst") + "/tree/text"));
}

TEST_F(ZipTest, PackagedLocalInfoLandsBesideTheLiveOne) {
    m_Dir.WriteFile("dst/gameconfig/localinfo.xml", "live");
    const std::string archive =
        MakeArchive("pkg.zip", {{"gameconfig/localinfo.xml", "packaged"}, {"gameconfig/other.xml", "other"}});
    ASSERT_TRUE(UnzipAndWait(archive, m_Dir.Join("dst")));
    EXPECT_EQ(m_Dir.ReadFile("dst/gameconfig/localinfo.xml"), "live");
    EXPECT_EQ(m_Dir.ReadFile("dst/gameconfig/localinfo.xmltmp"), "packaged");
    EXPECT_EQ(m_Dir.ReadFile("dst/gameconfig/other.xml"), "other");
}

TEST_F(ZipTest, BackSlashNamesGoIntoSubFolders) {
    const std::string archive = MakeArchive("bs.zip", {{"ui\\dlg\\main.ui", "dialog"}});
    ASSERT_TRUE(UnzipAndWait(archive, m_Dir.Join("dst")));
    EXPECT_EQ(m_Dir.ReadFile("dst/ui/dlg/main.ui"), "dialog");
}

TEST_F(ZipTest, HostileNamesAreNeverWrittenOutsideTheDestination) {
    const std::vector<std::string> names = {
        "../evil.txt", "a/../../evil.txt", "..\\evil.txt", "a\\..\\..\\evil.txt",   "/tmp/evil.txt",
        "\\evil.txt",  "C:/evil.txt",      "C:\\evil.txt", "a/b/../../../evil.txt",
    };
    int n = 0;
    for (const std::string& name : names) {
        const std::string dst = m_Dir.Join("nest/dst" + std::to_string(n));
        const std::string archive =
            MakeArchive("hostile" + std::to_string(n++) + ".zip", {{"fine.txt", "ok"}, {name, "evil"}});
        EXPECT_FALSE(UnzipAndWait(archive, dst)) << name;
        EXPECT_TRUE(AllNamed("evil.txt").empty()) << name;
    }
    EXPECT_THAT(Logs(), HasSubstr("ZipFile.Decompress refused entry ../evil.txt"));
    // Inner ".." steps that stay inside are fine.
    const std::string inside = MakeArchive("inside.zip", {{"a/b/../c.txt", "c"}});
    EXPECT_TRUE(UnzipAndWait(inside, m_Dir.Join("inside")));
    EXPECT_EQ(m_Dir.ReadFile("inside/a/c.txt"), "c");
}

TEST_F(ZipTest, LinksNeitherComeFromTheArchiveNorLeadOutOfIt) {
    // A symbolic-link entry (zip -y keeps links as links) is not created as a link.
    m_Dir.MakeDir("outside");
    m_Dir.MakeDir("src");
    fs::create_symlink(m_Dir.Join("outside"), m_Dir.Join("src/link"));
    m_Dir.WriteFile("src/plain.txt", "plain");
    ASSERT_EQ(Shell("cd " + Quote(m_Dir.Join("src")) + " && zip -qry ../links.zip link plain.txt"), 0);
    EXPECT_TRUE(UnzipAndWait(m_Dir.Join("links.zip"), m_Dir.Join("dst")));
    EXPECT_FALSE(fs::is_symlink(m_Dir.Join("dst/link")));
    EXPECT_EQ(m_Dir.ReadFile("dst/plain.txt"), "plain");

    // A link already in the destination does not carry an entry out of it.
    fs::create_directories(m_Dir.Join("dst2"));
    fs::create_symlink(m_Dir.Join("outside"), m_Dir.Join("dst2/out"));
    const std::string archive = MakeArchive("through.zip", {{"out/evil.txt", "evil"}});
    EXPECT_FALSE(UnzipAndWait(archive, m_Dir.Join("dst2")));
    EXPECT_FALSE(fs::exists(m_Dir.Join("outside/evil.txt")));
}

// Every path under `root` (links not followed) with a file's content or a link's target.
std::vector<std::string> Snapshot(const std::string& root) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        std::string line = e.path().string();
        if (e.is_symlink()) {
            line += " -> " + fs::read_symlink(e.path()).string();
        } else if (e.is_regular_file()) {
            std::ifstream in(e.path(), std::ios::binary);
            line += " = " + std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        }
        out.push_back(line);
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(ZipTest, LinksAlreadyInTheDestinationNeverCarryAnEntryOutside) {
    // Each case gets a fresh destination holding: "link" -> the outside folder, "dang" -> a
    // missing name in it, "victim" -> a file in it, "inner" -> a folder of the destination itself.
    struct Case {
        std::vector<std::pair<std::string, std::string>> entries;
        bool success;
        std::string writtenFile;  // inside the destination, with content "x", for a success
    };
    const std::vector<Case> cases = {
        {{{"link/made/", ""}}, false, ""},
        {{{"link/new/f", "x"}}, false, ""},
        {{{"link/f", "x"}}, false, ""},
        {{{"link/", ""}}, false, ""},
        {{{"dang/sub/", ""}}, false, ""},
        {{{"dang/f", "x"}}, false, ""},
        {{{"newdir/../link/made/f", "x"}}, false, ""},
        {{{"inner/../link/f", "x"}}, false, ""},
        // Refused anywhere in the archive: nothing of the archive is written.
        {{{"fine.txt", "x"}, {"sub/fine.txt", "x"}, {"link/made/", ""}}, false, ""},
        // Links that stay inside, and links that are replaced rather than written through.
        {{{"inner/f", "x"}}, true, "real/f"},
        {{{"inner/deeper/f", "x"}}, true, "real/deeper/f"},
        {{{"victim", "x"}}, true, "victim"},
        {{{"dang", "x"}}, true, "dang"},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string label = "case " + std::to_string(n) + ": " + c.entries.back().first;
        const std::string base = "links" + std::to_string(n++);
        m_Dir.WriteFile(base + "/outside/keep.txt", "keep");
        m_Dir.MakeDir(base + "/dst/real");
        const std::string dst = m_Dir.Join(base + "/dst");
        fs::create_symlink(m_Dir.Join(base + "/outside"), dst + "/link");
        fs::create_symlink(m_Dir.Join(base + "/outside/notyet"), dst + "/dang");
        fs::create_symlink(m_Dir.Join(base + "/outside/keep.txt"), dst + "/victim");
        fs::create_symlink(dst + "/real", dst + "/inner");
        const std::vector<std::string> outsideBefore = Snapshot(m_Dir.Join(base + "/outside"));
        const std::vector<std::string> dstBefore = Snapshot(dst);

        const std::string archive = MakeArchive(base + ".zip", c.entries);
        EXPECT_EQ(UnzipAndWait(archive, dst), c.success) << label;
        EXPECT_EQ(Snapshot(m_Dir.Join(base + "/outside")), outsideBefore) << label;
        if (c.success) {
            EXPECT_FALSE(fs::is_symlink(dst + "/" + c.writtenFile)) << label;
            EXPECT_EQ(m_Dir.ReadFile(base + "/dst/" + c.writtenFile), "x") << label;
        } else {
            EXPECT_EQ(Snapshot(dst), dstBefore) << label;
        }
    }
    EXPECT_THAT(Logs(),
                HasSubstr("ZipFile.Decompress refused entry link/made/: its folder lies outside the destination"));
}

// The bytes of a file.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Overwrites a little-endian 32-bit field of the first local header and the first central
// directory record of a one-entry archive, as a hand-edited archive would carry it.
void PatchBothHeaders(std::string& zip, std::size_t localOffset, std::size_t centralOffset, std::uint32_t value) {
    auto put = [&](std::size_t at) {
        for (int k = 0; k < 4; ++k) zip[at + k] = static_cast<char>((value >> (8 * k)) & 0xFF);
    };
    const std::size_t local = zip.find("PK\x03\x04");
    const std::size_t central = zip.find("PK\x01\x02");
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    put(local + localOffset);
    put(central + centralOffset);
}

TEST_F(ZipTest, AnEntryNeverWritesMoreThanItsRecordDeclares) {
    // An entry whose records claim 1000 bytes but whose data inflate to a megabyte: the data must
    // not fill the disk past what the archive declared.
    constexpr std::uint32_t kDeclared = 1000;
    for (const zip_int32_t method : {ZIP_CM_STORE, ZIP_CM_DEFLATE}) {
        const std::string label = method == ZIP_CM_STORE ? "stored" : "deflated";
        const std::string honest = MakeArchive(label + ".zip", {{"bomb.txt", std::string(1000000, 'a')}}, method);
        std::string bytes = Bytes(honest);
        PatchBothHeaders(bytes, 22, 24, kDeclared);  // the uncompressed size
        m_Dir.WriteFile(label + "-lying.zip", bytes);
        EXPECT_FALSE(UnzipAndWait(m_Dir.Join(label + "-lying.zip"), m_Dir.Join(label))) << label;
        EXPECT_LE(ZipFile::UnzippedSize(), kDeclared) << label;
        EXPECT_LE(m_Dir.ReadFile(label + "/bomb.txt").size(), kDeclared) << label;
    }
}

TEST_F(ZipTest, DataThatDoNotMatchTheirCrcFailTheUnzip) {
    // The data are intact and only the recorded CRC-32 is off by one bit, in both headers, so
    // nothing but the CRC comparison can catch it; the entry spans several blocks, so the
    // mismatch shows only once its last block is read.
    std::mt19937 gen(9);
    std::string payload(3 * ZipFile::BlockSize + 123, '\0');
    for (char& c : payload) c = static_cast<char>(gen() % 16 + 'a');
    for (const zip_int32_t method : {ZIP_CM_STORE, ZIP_CM_DEFLATE}) {
        const std::string label = method == ZIP_CM_STORE ? "stored" : "deflated";
        const std::string honest = MakeArchive(label + ".zip", {{"payload.txt", payload}}, method);
        std::string bytes = Bytes(honest);
        const std::size_t local = bytes.find("PK\x03\x04");
        ASSERT_NE(local, std::string::npos);
        std::uint32_t crc = 0;
        for (int k = 0; k < 4; ++k)
            crc |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[local + 14 + k])) << (8 * k);
        PatchBothHeaders(bytes, 14, 16, crc ^ 1u);
        m_Dir.WriteFile(label + "-crc.zip", bytes);
        EXPECT_FALSE(UnzipAndWait(m_Dir.Join(label + "-crc.zip"), m_Dir.Join(label))) << label;
        EXPECT_TRUE(UnzipAndWait(honest, m_Dir.Join(label + "-honest"))) << label;
        EXPECT_EQ(m_Dir.ReadFile(label + "-honest/payload.txt"), payload) << label;
    }
    EXPECT_THAT(Logs(), HasSubstr("ZipFile.Decompress failed! Entry: payload.txt"));
    EXPECT_THAT(Logs(), HasSubstr("CRC error"));
}

TEST_F(ZipTest, DamagedArchivesFail) {
    const std::string payload(20000, 'p');
    const std::string good = MakeArchive("good.zip", {{"a.txt", "first"}, {"b.bin", payload}});
    std::ifstream in(good, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    // Cut in half: no central directory.
    m_Dir.WriteFile("truncated.zip", bytes.substr(0, bytes.size() / 2));
    EXPECT_FALSE(UnzipAndWait(m_Dir.Join("truncated.zip"), m_Dir.Join("t")));
    EXPECT_FALSE(ZipFile::Unzipping());

    // One byte of stored data changed: the CRC no longer matches.
    std::string corrupt = bytes;
    const std::size_t at = corrupt.find(payload);
    ASSERT_NE(at, std::string::npos);
    corrupt[at + 100] = 'q';
    m_Dir.WriteFile("corrupt.zip", corrupt);
    EXPECT_FALSE(UnzipAndWait(m_Dir.Join("corrupt.zip"), m_Dir.Join("c")));
    EXPECT_FALSE(ZipFile::UnzipSuccess());
    EXPECT_EQ(m_Dir.ReadFile("c/a.txt"), "first") << "files written before the failure stay";

    // Not an archive at all.
    m_Dir.WriteFile("garbage.zip", std::string(5000, 'g'));
    EXPECT_FALSE(UnzipAndWait(m_Dir.Join("garbage.zip"), m_Dir.Join("g")));
}

TEST_F(ZipTest, MissingArchiveStartsNothing) {
    EXPECT_FALSE(ZipFile::UnZip(m_Dir.Join("none.zip"), m_Dir.Join("dst")));
    EXPECT_FALSE(ZipFile::Unzipping());
    EXPECT_THAT(Logs(), HasSubstr("ZipFile.UnZip, cant find zip file! File: " + m_Dir.Join("none.zip")));
}

TEST_F(ZipTest, ZipPacksAFolderThatUnzipReads) {
    m_Dir.WriteFile("pack/a.txt", "alpha");
    m_Dir.WriteFile("pack/sub/b.txt", std::string(10000, 'b'));
    m_Dir.WriteFile("pack/sub/deep/c.bin", "c");
    for (int level : {0, 9}) {
        const std::string archive = m_Dir.Join("out/packed" + std::to_string(level) + ".zip");
        ASSERT_TRUE(ZipFile::Zip(m_Dir.Join("pack"), archive, level));
        const std::string dst = m_Dir.Join("unzip" + std::to_string(level));
        ASSERT_EQ(Shell("unzip -q " + Quote(archive) + " -d " + Quote(dst)), 0);
        EXPECT_EQ(Shell("diff -r " + Quote(m_Dir.Join("pack")) + " " + Quote(dst)), 0);
    }
    EXPECT_LT(fs::file_size(m_Dir.Join("out/packed9.zip")), fs::file_size(m_Dir.Join("out/packed0.zip")));
}

}  // namespace
