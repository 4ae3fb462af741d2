// The floor-map stream against an independent implementation: a C# program built here with
// Debian's mono compiler, serialising and deserialising with the class library's binary
// formatter. Bytes it writes are read by our reader; bytes our writer makes in every
// arrangement are read back by it with the same values. Skipped when mono is not installed.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/serialization/NrbfReader.h"
#include "tests/support/TempDir.h"
#include "voxel/OVVoxelFloorMapData.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// The shell's && gives exit status 0 only when both the compiler and the runtime are found, since
// one without the other is of no use here.
bool HaveMono() { return std::system("command -v mcs >/dev/null 2>&1 && command -v mono >/dev/null 2>&1") == 0; }

// Runs a shell command and answers its standard output; status in `status`.
std::string Shell(const std::string& command, int& status) {
    std::string out;
    // The pipe carries standard output only. Callers add 2>&1 to their command when they want
    // error text in the result as well.
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
        // Callers compare the status with 0, so -1 makes a shell that could not be started count
        // as a failed command.
        status = -1;
        return out;
    }
    char buf[4096];
    std::size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    // pclose waits for the command to end and returns its wait status, not the plain exit code.
    // Comparing with 0 is sound, but other values would need decoding.
    status = pclose(p);
    return out;
}

// Floats are dumped as their bit pattern, so no decimal rounding can hide or invent a difference
// between the two programs. 0.5f gives 1056964608, and -0.0f gives -2147483648 where 0.0f gives 0.
std::int32_t Bits(float f) {
    std::int32_t b;
    // Copying the bytes is the defined way to reinterpret them; reading the float through an
    // integer pointer would break the aliasing rules.
    std::memcpy(&b, &f, 4);
    return b;
}

// The oracle's dump form, line by line.
std::string Dump(const OVVoxelFloorMapData& m) {
    // The text is compared as one string with what the C# program prints, so each space, label and
    // line break here is part of the contract. A change must be made on both sides.
    std::ostringstream o;
    o << "map " << m.mapSizeX << ' ' << m.mapSizeY << "\nmasks";
    for (std::int32_t v : m.mapMaskTables) o << ' ' << v;
    o << "\nheights";
    for (float v : m.mapHeightTables) o << ' ' << Bits(v);
    o << '\n';
    // Writes one list: a header, then a line or block for each entry. An absent list gives
    // "ladders null" and an empty one "ladders 0", so the two stay distinct. The parameters are
    // generic because each list has its own record type.
    auto records = [&](const char* name, const auto& array, auto one) {
        if (!array) {
            o << name << " null\n";
            return;
        }
        // The count includes null entries, which then take a line of their own.
        o << name << ' ' << array->size() << '\n';
        for (const auto& r : *array) {
            if (!r)
                o << "null\n";
            else
                one(*r);
        }
    };
    records("channels", m.mapChannels, [&](const OVVoxelChannelData& c) {
        o << "channel " << c.designID << ' ' << c.worldX << ' ' << c.worldY << ' ' << c.sizeX << ' ' << c.sizeY << ' '
          << c.channelDefOpen << ' ' << c.channelFunction << '\n';
    });
    records("carriers", m.mapCarriers, [&](const OVVoxelCarrierData& c) {
        o << "carrier " << c.designID << ' ' << c.carrierDefOpen << ' ' << Bits(c.animeLength) << '\n';
        // The nested call writes to the same stream, so a carrier's docks come directly after its
        // own line and before the next carrier.
        records("docks", c.mapCarrierDocks, [&](const OVVoxelCarrierDockData& k) {
            o << "dock " << k.designID << ' ' << k.worldX << ' ' << k.worldY << ' ' << k.sizeX << ' ' << k.sizeY << ' '
              << Bits(k.dockStartTime) << ' ' << Bits(k.dockEndTime) << '\n';
        });
    });
    records("ladders", m.mapLadders, [&](const OVVoxelLadderData& l) {
        o << "ladder " << l.designID << ' ' << l.lowX << ' ' << l.lowY << ' ' << l.highX << ' ' << l.highY << ' '
          << l.defOpen << '\n';
    });
    return o.str();
}

// Builds a 4 by 2 map, hence eight entries in each table, with a run of null channels of the given
// length between two real ones. For 255 nulls the list has 257 entries. The real channel at the
// end shows whether a reader resumes at the right place after the run.
OVVoxelFloorMapData OurSample(std::size_t nulls) {
    OVVoxelFloorMapData m;
    m.mapSizeX = 4;
    m.mapSizeY = 2;
    m.mapMaskTables = {1, 65, 97, 129, 2, 3, 512, -1};
    // Chosen to strain the float path: a large and a tiny magnitude, and a negative zero, which
    // equals 0 under == and differs only in the bit dump.
    m.mapHeightTables = {0, 0.5f, -1.25f, 3.0e10f, 1e-30f, -0.0f, 7.75f, 100};
    std::vector<std::optional<OVVoxelChannelData>> channels{OVVoxelChannelData{11, 1, 2, 3, 4, 1, 5}};
    channels.insert(channels.end(), nulls, std::nullopt);
    channels.push_back(OVVoxelChannelData{12, -1, -2, 0, 0, 0, 0});
    m.mapChannels = channels;
    OVVoxelCarrierData carrier{21, 1, 4.5f,
                               std::vector<std::optional<OVVoxelCarrierDockData>>{
                                   OVVoxelCarrierDockData{31, 1, 2, 3, 4, 0.25f, 9.5f}, std::nullopt}};
    // Three kinds of carrier: one with a dock list that ends in a null, a null carrier, and one
    // with no dock list at all.
    m.mapCarriers = std::vector<std::optional<OVVoxelCarrierData>>{carrier, std::nullopt,
                                                                   OVVoxelCarrierData{22, 0, 0, std::nullopt}};
    m.mapLadders = std::vector<std::optional<OVVoxelLadderData>>{OVVoxelLadderData{41, 0, 1, 2, 3, 1}, std::nullopt};
    return m;
}

// Compiles the C# program before each test into that test's own directory, then offers calls to
// run it and to exchange files with it.
class FloorMapOracle : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip raised in SetUp also keeps the test body from running, so the tests need no check
        // of their own.
        if (!HaveMono()) GTEST_SKIP() << "mono (mcs, mono-runtime) is not installed";
        int status = 0;
        const std::string log =
            Shell("mcs -nowarn:618 -out:" + dir.Join("Orvane.Oracle.exe") + " " + std::string(OV_TEST_SOURCE_DIR) +
                      "/tests/voxel/oracle/FloorMapOracle.cs 2>&1",
                  status);
        ASSERT_EQ(status, 0) << log;
    }
    // The arguments are pasted into the command line as they are, so the shell splits them at
    // spaces. Error output is merged in, which lets a failed run explain itself in the assertion
    // message.
    std::string Oracle(const std::string& args, int& status) {
        return Shell("mono " + dir.Join("Orvane.Oracle.exe") + " " + args + " 2>&1", status);
    }
    Bytes ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // A file that can't be opened gives an empty vector, and the read that follows then
        // reports the failure.
        return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    void WriteFile(const std::string& path, const Bytes& b) {
        std::ofstream out(path, std::ios::binary);
        // The stream closes when the function returns, so the bytes are on file before the other
        // program opens it. Opening it also drops old contents, which matters where one name is
        // reused.
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    }
    ovtest::TempDir dir;
};

TEST_F(FloorMapOracle, TheFormattersBytesReadAsTheSameMap) {
    // The run lengths sit at the borders of the format's null records: a single null, the longest
    // run a one-byte count can hold, and the first that needs a wider count.
    for (int nulls : {1, 255, 256}) {
        SCOPED_TRACE(nulls);
        const std::string file = dir.Join("mono_" + std::to_string(nulls) + ".bin");
        int status = 0;
        std::string out = Oracle("write " + file + " " + std::to_string(nulls), status);
        ASSERT_EQ(status, 0) << out;
        // The expected text comes from the formatter reading its own bytes, so our code has no
        // part in producing it.
        const std::string theirs = Oracle("read " + file, status);
        ASSERT_EQ(status, 0) << theirs;
        const Bytes bytes = ReadFile(file);
        const OVVoxelFloorMapData::Result ours = OVVoxelFloorMapData::Read(bytes);
        ASSERT_TRUE(ours) << ours.error;
        EXPECT_EQ(Dump(*ours.map), theirs);
        EXPECT_TRUE(ours.map->CheckUsable().empty());
        // The formatter names its own library, and our check accepts it.
        const engine::nrbf::ReadResult graph = engine::nrbf::Read(bytes);
        ASSERT_TRUE(graph);
        // rfind with position 0 tests for a prefix. The library name starts with the name given to
        // the compiled program, and whatever follows it is left open.
        EXPECT_EQ(graph.graph->Root()->library.rfind("Orvane.Oracle", 0), 0u);
    }
}

TEST_F(FloorMapOracle, OurBytesInEveryArrangementReadBackByTheFormatter) {
    using Order = engine::nrbf::WriteOptions::Order;
    // Zero is added to the border lengths here, so the two real channels also stand side by side.
    for (std::size_t nulls : {0u, 1u, 255u, 256u}) {
        const OVVoxelFloorMapData sample = OurSample(nulls);
        // Spelling out the first pair fixes the element type, so the braces after it can stay
        // bare. Five arrangements for four run lengths make twenty streams.
        for (auto [order, library] : {std::pair{Order::AfterReferrers, 2},
                                      {Order::BeforeReferrers, 2},
                                      {Order::Inline, 2},
                                      {Order::AfterReferrers, 1000},
                                      {Order::Inline, 3}}) {
            SCOPED_TRACE("nulls " + std::to_string(nulls) + ", order " + std::to_string(static_cast<int>(order)) +
                         ", library " + std::to_string(library));
            const engine::nrbf::WriteResult w = sample.Write({order, library});
            ASSERT_TRUE(w) << w.error;
            const std::string file = dir.Join("ours.bin");
            WriteFile(file, w.bytes);
            int status = 0;
            const std::string theirs = Oracle("read " + file, status);
            ASSERT_EQ(status, 0) << theirs;
            // Both sides are bit dumps, so this also catches a lost sign on the negative zero.
            EXPECT_EQ(theirs, Dump(sample));
            // And ours read it back the same.
            const OVVoxelFloorMapData::Result back = OVVoxelFloorMapData::Read(w.bytes);
            ASSERT_TRUE(back) << back.error;
            EXPECT_EQ(*back.map, sample);
        }
    }
}

}  // namespace
