// Bundles made the way an attacker would make them: each must be refused with its fault, and
// nothing of a refused bundle may be loaded.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/assets/AnimationClip.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/AssetKinds.h"
#include "engine/assets/AssetStore.h"
#include "engine/assets/AudioClip.h"
#include "engine/assets/BundleReader.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Prefab.h"
#include "engine/assets/Texture.h"
#include "engine/core/Engine.h"
#include "engine/core/Profiler.h"
#include "engine/scene/GameObject.h"
#include "tests/engine/assets/AllocationProbe.h"
#include "tests/engine/assets/HostileBundles.h"
#include "tests/support/TempDir.h"

namespace {

using namespace engine;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;

// Writes bundle files by hand into a temporary folder and loads them, expecting one past a bound
// to give nullptr, no loaded bundle and a single log line, and one exactly at a bound to load. The
// fixture collects the engine's log lines in one vector, which ExpectRefused clears before a load
// and matches after it. BundleWriter and PrefabNode::FromJson are held to the same bounds, so a
// limit changed in one of them shows up here. Where memory is measured, the allocation probe is
// reset after the archive is built, so that building it does not count.
class Probe : public Behaviour {};

class BundleLimits : public ::testing::Test {
protected:
    void SetUp() override {
        Engine::Instance().SetLogHandler([this](std::string_view line) { logs.emplace_back(line); });
        // The callback reads nothing from the fields, so a prefab may carry any value under a
        // Probe component without this setup code objecting to it.
        ComponentRegistry::Register<Probe>("Probe", [](Probe&, const nlohmann::json&, const ComponentContext&) {});
    }
    void TearDown() override {
        AssetBundle::UnloadAllAssetBundles(true);
        Engine::Instance().Reset();
        // The handler captures this fixture. Left in place, the next log line would be appended to
        // a vector that no longer exists.
        Engine::Instance().SetLogHandler(nullptr);
        // The registry outlives the fixture, so the type registered in SetUp is taken out again
        // for the next test.
        ComponentRegistry::Unregister("Probe");
    }

    // Writes an archive with manifest.json as its single entry and returns its path. ZipWith
    // truncates, so a loop may reuse one file name. EXPECT_TRUE is used because a gtest ASSERT
    // cannot stand in a function that returns a value.
    std::string Zip(const std::string& file, const std::string& manifest) {
        EXPECT_TRUE(hostile::ZipWith(dir.Join(file), {{"manifest.json", manifest}}));
        return dir.Join(file);
    }

    // The bundle is refused with exactly one log line naming the file and the fault.
    void ExpectRefused(const std::string& path, const std::string& fault) {
        // Drops the lines of earlier loads; the single matcher in ElementsAre then proves that
        // this load logged exactly one line.
        logs.clear();
        EXPECT_EQ(AssetBundle::LoadFromFile(path), nullptr) << path;
        // The count covers the whole process, so a test that loaded a bundle earlier must unload
        // it before calling this.
        EXPECT_EQ(AssetBundle::LoadedCount(), 0u);
        EXPECT_THAT(logs, ElementsAre(AllOf(HasSubstr(path), HasSubstr(fault))));
    }

    ovtest::TempDir dir;
    std::vector<std::string> logs;
};

TEST_F(BundleLimits, ManifestsNestedTooDeeplyAreRefusedWhole) {
    using hostile::Chain;
    using hostile::Manifest;
    using hostile::Nest;
    // A fragment to follow a node's name. Its closing "}}]" ends the fields, the component and the
    // components array, which leaves the node and the prefab for the case to close with "}}".
    const std::string deepFields = R"(,"components":[{"type":"Probe","fields":{"v":)" + Nest(150000) + "}}]";
    struct Case {
        const char* what;
        std::string manifest;
    };
    // A value's depth is counted from the value itself, not from the start of the manifest: the
    // fields object is already level one, so MaxValueDepth + 1 nested objects are one too many.
    // The last case closes its 300000 brackets with spaces and so is invalid JSON, yet the
    // expected fault is still the depth. The depth must therefore be found before a complete parse
    // is needed.
    const std::vector<Case> cases = {
        {"an object's own key", Manifest(R"({"type":"shader","name":"s","extra":)" + Nest(150000) + "}")},
        {"a material's properties", Manifest(R"({"type":"material","name":"m","floats":{"_A":)" + Nest(200) + "}}")},
        {"component fields", Manifest(R"({"type":"prefab","name":"p","root":{"name":"p")" + deepFields + "}}")},
        {"component fields one level past the bound",
         Manifest(R"({"type":"prefab","name":"p","root":{"name":"p","components":[{"type":"Probe","fields":)" +
                  hostile::NestObjects(BundleReader::MaxValueDepth + 1) + "}]}}")},
        {"a prefab tree 100000 nodes deep", Manifest(R"({"type":"prefab","name":"p","root":)" + Chain(100000) + "}")},
        {"a prefab tree one node past the bound",
         Manifest(R"({"type":"prefab","name":"p","root":)" + Chain(PrefabNode::MaxDepth + 1) + "}")},
        {"a scene tree", Manifest("", R"({"name":"city","roots":[)" + Chain(PrefabNode::MaxDepth + 1) + "]}")},
        {"an unknown top-level key",
         R"({"format":"ovbundle","version":1,"x":)" + Nest(BundleReader::MaxValueDepth + 1) + "}"},
        {"a deep value that is not even JSON", R"({"format":"ovbundle","version":1,"x":)" + Nest(300000, "", '[', ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Zip("deep.bundle", c.manifest);
        ExpectRefused(path, BundleReader::TooDeep);
        // Stricter than the substring match in ExpectRefused: logs still holds the line of that
        // load, and nothing may follow the fault in it.
        EXPECT_THAT(logs, ElementsAre(EndsWith(BundleReader::TooDeep)));
        // The packer refuses the same manifest and writes nothing.
        std::string error;
        EXPECT_FALSE(BundleWriter::WriteBundle(c.manifest, {}, dir.Join("out.bundle"), error));
        EXPECT_EQ(error, BundleReader::TooDeep);
        // The cases share this output path, so a file left behind by one case would also fail the
        // ones after it.
        EXPECT_FALSE(dir.Exists("out.bundle"));
    }
}

TEST_F(BundleLimits, ManifestsAtTheBoundsLoadAndBuild) {
    using hostile::Chain;
    using hostile::Manifest;
    using hostile::Nest;
    // A tree exactly as deep as allowed, whose leaf carries fields exactly as deep as allowed, in a
    // scene (the deepest place a tree sits) and in a prefab; brackets inside texts do not count.
    const std::string leaf = R"(,"components":[{"type":"Probe","fields":{"v":)" +
                             Nest(BundleReader::MaxValueDepth - 1) + R"(,"t":")" + std::string(5000, '[') + R"("}}])";
    // The first argument goes into the manifest's objects and the second into its scenes, so one
    // load puts both places through the bound.
    const std::string manifest =
        Manifest(R"({"type":"prefab","name":"p","root":)" + Chain(PrefabNode::MaxDepth, leaf) + "}",
                 R"({"name":"city","roots":[)" + Chain(PrefabNode::MaxDepth, leaf) + "]}");
    AssetBundle* b = AssetBundle::LoadFromFile(Zip("bounds.bundle", manifest));
    ASSERT_NE(b, nullptr) << (logs.empty() ? "" : logs.back());
    auto* go = dynamic_cast<GameObject*>(Instantiate(b->LoadAsset("p").get()));
    ASSERT_NE(go, nullptr);
    // Chain gives its innermost node the name "leaf", so finding it by name shows that the build
    // got to the bottom of the tree.
    GameObject* leafGo = GameObject::Find("leaf");
    ASSERT_NE(leafGo, nullptr);
    EXPECT_NE(leafGo->GetComponent<Probe>(), nullptr);
    // Counting starts at 1 for the leaf itself and adds one for each ancestor. A chain of three,
    // n1 above n2 above leaf, gives 1 + 2 = 3, the same way Chain counts its levels.
    int levels = 1;
    for (Transform* t = leafGo->GetTransform(); t->parent(); t = t->parent()) ++levels;
    EXPECT_EQ(levels, static_cast<int>(PrefabNode::MaxDepth));
}

TEST_F(BundleLimits, TreesReadInCodeKeepTheSameBounds) {
    using hostile::Chain;
    using hostile::Nest;
    struct Case {
        const char* what;
        std::string tree;
        bool ok;
    };
    // In the last case the tree is a single node, so the refusal has to come from the depth of its
    // fields and not from the depth of nodes.
    const std::vector<Case> cases = {
        {"as deep as allowed", Chain(PrefabNode::MaxDepth), true},
        {"a node deeper", Chain(PrefabNode::MaxDepth + 1), false},
        {"deep fields", R"({"name":"p","components":[{"type":"Probe","fields":{"v":)" + Nest(100000) + "}}]}", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PrefabNode node;
        std::string error;
        // nlohmann's parse sets no depth limit, so the 100000 nested arrays arrive here as a
        // finished value. FromJson has to find the excess itself, without help from the bundle
        // reader.
        EXPECT_EQ(PrefabNode::FromJson(nlohmann::json::parse(c.tree), node, error), c.ok);
        if (!c.ok) {
            EXPECT_EQ(error, PrefabNode::TooDeep);
        }
    }
}

TEST_F(BundleLimits, EntriesLargerThanTheirKindMayHoldAreRefusedWithoutAllocatingTheirSize) {
    using hostile::Manifest;
    const std::uint32_t fourGiB = 0xFFFFFFF0u;  // as near 4 GiB as a zip header without zip64 goes
    struct Case {
        const char* what;
        std::string manifest;
        std::string entry;  // whose declared size is rewritten
        std::uint32_t declared;
        std::string fault;
    };
    const std::string text = Manifest(R"({"type":"text","name":"t","file":"t.bytes"})");
    // Two outcomes are told apart. A declared size over the limit of its kind is refused as
    // "larger than", while one under the limit but false passes that check and fails as "cannot be
    // read". For example, 48u << 20 declares 48 MiB, below the 64 MiB of a text, for an entry
    // holding 16 bytes.
    const std::vector<Case> cases = {
        {"a manifest declaring 4 GiB", text, "manifest.json", fourGiB,
         "the manifest is larger than 16 MiB, the most a manifest may hold"},
        {"a manifest declaring less than its limit but more than it holds", text, "manifest.json",
         static_cast<std::uint32_t>(BundleReader::MaxManifestBytes - 1), "the manifest cannot be read"},
        {"a text asset", text, "t.bytes", fourGiB,
         "payload 't.bytes' of object 0 ('t') is larger than 64 MiB, the most a text asset's payload may hold"},
        {"a text asset declaring less than its limit", text, "t.bytes", 48u << 20,
         "payload 't.bytes' of object 0 ('t') cannot be read"},
        {"a texture", Manifest(R"({"type":"texture","name":"x","width":2,"height":2,"pixels":"t.bytes"})"), "t.bytes",
         fourGiB, "is larger than 256 MiB, the most a texture's payload may hold"},
        {"an audio clip", Manifest(R"({"type":"audio","name":"a","length":1,"file":"t.bytes"})"), "t.bytes", fourGiB,
         "is larger than 128 MiB, the most an audio clip's payload may hold"},
        {"a font", Manifest(R"({"type":"font","name":"f","file":"t.bytes"})"), "t.bytes", fourGiB,
         "is larger than 64 MiB, the most a font's payload may hold"},
        {"a file named by a shader", Manifest(R"({"type":"shader","name":"s","file":"t.bytes"})"), "t.bytes", fourGiB,
         "is larger than 16 MiB, the most the payload of an object of type 'shader' may hold"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Join("sized.bundle");
        // The payload is the same 16 bytes in each case; what varies is the manifest and the size
        // written into the headers afterwards.
        ASSERT_TRUE(hostile::ZipWith(path, {{"manifest.json", c.manifest}, {"t.bytes", std::string(16, 'x')}}));
        // True only when exactly two headers were changed, the local one and the one in the
        // central directory, so a case cannot pass with its sizes left as they were.
        ASSERT_TRUE(hostile::DeclareSize(path, c.entry, c.declared));
        EXPECT_LT(std::filesystem::file_size(path), 600u);
        // Must come after the archive is built and before the load, so that Largest() speaks of
        // the load.
        allocprobe::Reset();
        ExpectRefused(path, c.fault);
        // The limit here is 1 MiB. The cases that declare less than their kind's maximum matter
        // most: they pass the size check, so a buffer reserved from the declared 48 MiB would show
        // up here.
        EXPECT_LT(allocprobe::Largest(), std::size_t(1) << 20);
    }
}

TEST_F(BundleLimits, AnEntryInflatingPastItsLimitStopsAtTheLimit) {
    // The header declares a few bytes; the data inflates to one byte more than a manifest may hold.
    const std::string path = dir.Join("bomb.bundle");
    {
        // Spaces are legal JSON whitespace and deflate to very little. The surrounding block ends
        // the string's life before memory is measured.
        std::string zeros(BundleReader::MaxManifestBytes + 1, ' ');
        ASSERT_TRUE(hostile::ZipWith(path, {{"manifest.json", zeros}}));
    }
    // With 100 bytes declared, a check of the header alone finds nothing to refuse; the limit has
    // to be applied while the data is being inflated.
    ASSERT_TRUE(hostile::DeclareSize(path, "manifest.json", 100));
    allocprobe::Reset();
    ExpectRefused(path, BundleReader::ManifestTooLarge());
    // Leaves room for a buffer that doubles as it grows: with the limit at 16 MiB, one allocation
    // may reach 32 MiB but no more.
    EXPECT_LE(allocprobe::Largest(), 2 * BundleReader::MaxManifestBytes);
}

TEST_F(BundleLimits, ThePackerKeepsTheSameLimits) {
    std::string error;
    // A manifest text larger than a manifest may hold.
    const std::string big = hostile::Manifest("") + std::string(BundleReader::MaxManifestBytes, ' ');
    // Trailing spaces keep the text valid JSON, so its size is the one thing there is to refuse.
    EXPECT_FALSE(BundleWriter::WriteBundle(big, {}, dir.Join("out.bundle"), error));
    EXPECT_EQ(error, BundleReader::ManifestTooLarge());
    // A source folder whose text file is larger than a text may hold (a sparse file: nothing is written).
    dir.WriteFile("src/manifest.json", hostile::Manifest(R"({"type":"text","name":"t","file":"big.txt"})"));
    dir.WriteFile("src/big.txt", "");
    // Extends the empty file to one byte past the limit of a text.
    std::filesystem::resize_file(dir.Join("src/big.txt"), BundleReader::MaxTextBytes + 1);
    allocprobe::Reset();
    EXPECT_FALSE(BundleWriter::PackDirectory(dir.Join("src"), dir.Join("out.bundle"), error));
    EXPECT_THAT(error, HasSubstr("payload 'big.txt' of object 0 ('t') is larger than 64 MiB"));
    // Under 1 MiB for a source of more than 64 MiB: the packer must judge the file by its size
    // before reading it into memory.
    EXPECT_LT(allocprobe::Largest(), std::size_t(1) << 20);
    // Both attempts in this test were given this path, so the check covers the oversized manifest
    // as well.
    EXPECT_FALSE(dir.Exists("out.bundle"));
}

TEST_F(BundleLimits, IntegersInManifestsAreWholeAndWithinTheirRange) {
    using hostile::Manifest;
    // Stops right after "layer":, so a case adds its number and then "}]}}", which closes the
    // child, the children array, the root and the prefab.
    const std::string prefab = R"({"type":"prefab","name":"p","root":{"name":"p","children":[{"name":"c","layer":)";
    struct Case {
        std::string manifest;
        std::string fault;  // "" when it loads
    };
    // What counts is the value, not its spelling: 2.0 and 1e3 are whole and load, while 2.5 and
    // the text "2" do not. 12345678901234567890 fits an unsigned 64-bit integer but not a signed
    // one, and the 24-digit height fits neither, so nlohmann holds it as a double. The version
    // 4294967297 is 2^32 + 1, which would become 1 if cut to 32 bits. A bind pose takes 16 floats
    // of 4 bytes, and 262144 x 64 bytes is 16 MiB.
    const std::vector<Case> cases = {
        {Manifest(R"({"type":"texture","name":"t","width":1e30,"height":2})"),
         "width must be an integer from 0 to 16384"},
        {Manifest(R"({"type":"texture","name":"t","width":2,"height":12345678901234567890})"),
         "height must be an integer from 0 to 16384"},
        {Manifest(R"({"type":"texture","name":"t","width":2,"height":123456789012345678901234})"),
         "height must be an integer"},
        {Manifest(R"({"type":"texture","name":"t","width":-1,"height":2})"), "width must be an integer from 0"},
        {Manifest(R"({"type":"texture","name":"t","width":2.5,"height":2})"), "width must be an integer"},
        {Manifest(R"({"type":"texture","name":"t","width":"2","height":2})"), "width must be an integer"},
        {Manifest(R"({"type":"texture","name":"t","width":16385,"height":1})"),
         "width must be an integer from 0 to 16384"},
        {Manifest(R"({"type":"texture","name":"t","width":2.0,"height":1e3})"), ""},
        {Manifest(R"({"type":"audio","name":"a","length":1,"channels":1e30})"), "channels must be an integer from 1"},
        {Manifest(R"({"type":"audio","name":"a","length":1,"frequency":-44100})"),
         "frequency must be an integer from 1"},
        {Manifest(R"({"type":"audio","name":"a","length":1e30,"frequency":44100})"), ""},
        {Manifest(R"({"type":"font","name":"f","fontSize":99999999999})"), "fontSize must be an integer from 0"},
        // No more bind poses than 4 x 4 float matrices a mesh's 16 MiB could hold: two meshes of
        // INT_MAX overflowed the count of the avatar combined from them.
        {Manifest(R"({"type":"mesh","name":"m","bindposes":2147483647})"),
         "bindposes must be an integer from 0 to 262144"},
        {Manifest(R"({"type":"mesh","name":"m","bindposes":262145})"), "bindposes must be an integer from 0 to 262144"},
        {Manifest(R"({"type":"mesh","name":"m","bindposes":262144})"), ""},
        // A number beyond a double is no JSON the manifest can hold.
        {Manifest(R"({"type":"audio","name":"a","length":1e999})"), "malformed manifest: not valid JSON"},
        {Manifest(R"({"type":"animation","name":"a","length":1,"events":[{"time":0,"function":"F","int":1e30}]})"),
         "the int of an event must be an integer"},
        {Manifest(R"({"type":"animation","name":"a","length":1,"events":[{"time":0,"function":"F","int":-7}]})"), ""},
        // 2^32 + 5 is not layer 5.
        {Manifest(prefab + "4294967301}]}}"), "p/c: layer must be 0..31"},
        {Manifest(prefab + "5.5}]}}"), "p/c: layer must be 0..31"},
        {Manifest(prefab + "5.0}]}}"), ""},
        {R"({"format":"ovbundle","version":4294967297})", "unsupported \"version\""},
        {R"({"format":"ovbundle","version":1.5})", "unsupported \"version\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.manifest);
        const std::string path = Zip("numbers.bundle", c.manifest);
        if (c.fault.empty()) {
            AssetBundle* b = AssetBundle::LoadFromFile(path);
            ASSERT_NE(b, nullptr) << (logs.empty() ? "" : logs.back());
            EXPECT_FALSE(b->LoadAllAssets().empty());
            // ExpectRefused expects a count of zero and the next case rewrites the same file, so
            // the bundle has to go before the loop continues.
            b->Unload(true);
        } else {
            ExpectRefused(path, c.fault);
        }
    }
}

TEST_F(BundleLimits, AKindsCheckThatRaisesAJsonExceptionRefusesTheBundle) {
    // Kinds other layers register check their entries with code of their own; one that walks
    // into a missing key raised out of the reader and out of LoadFromFile.
    AssetKinds::Register(
        "probe_kind",
        [](const nlohmann::json& entry) -> std::string {
            // An empty result accepts the entry. at() throws when the key is missing and
            // get<int>() throws when the value is a text; the two manifests below trigger one
            // each.
            return entry.at("track").get<int>() >= 0 ? "" : "track must not be negative";
        },
        [](const std::string&, const nlohmann::json&, const AssetKinds::Finder&) { return nullptr; });
    // The text after "malformed manifest: " comes from the JSON exception, so the log still names
    // the missing key.
    ExpectRefused(Zip("kind.bundle", hostile::Manifest(R"({"type":"probe_kind","name":"k"})")),
                  "malformed manifest: key 'track' not found");
    ExpectRefused(Zip("kind.bundle", hostile::Manifest(R"({"type":"probe_kind","name":"k","track":"x"})")),
                  "malformed manifest: type must be number, but is string");
}

TEST_F(BundleLimits, LoadedNumbersAreTheWholeValuesWritten) {
    const std::string path =
        Zip("whole.bundle", hostile::Manifest(R"({"type":"texture","name":"t","width":2.0,"height":1e3},
        {"type":"audio","name":"a","length":1e30,"channels":6.0,"frequency":48000},
        {"type":"animation","name":"c","length":1,"events":[{"time":0,"function":"F","int":-7.0}]})"));
    AssetBundle* b = AssetBundle::LoadFromFile(path);
    ASSERT_NE(b, nullptr);
    auto t = std::dynamic_pointer_cast<Texture>(b->LoadAsset("t"));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->width, 2);
    EXPECT_EQ(t->height, 1000);
    auto a = std::dynamic_pointer_cast<AudioClip>(b->LoadAsset("a"));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->channels, 6);
    EXPECT_EQ(a->samples(), std::numeric_limits<int>::max());  // saturates instead of overflowing
    // A size worked out from a sample count that had wrapped to a negative number would fail this.
    EXPECT_GT(Profiler::GetRuntimeMemorySize(a.get()), 0);
    auto c = std::dynamic_pointer_cast<AnimationClip>(b->LoadAsset("c"));
    ASSERT_TRUE(c);
    ASSERT_EQ(c->events.size(), 1u);
    EXPECT_EQ(c->events[0].intParameter, -7);
}

TEST_F(BundleLimits, AReferenceWithAnIdOutsideIntFallsBackToItsName) {
    auto first = AssetStore::Create<Texture>("first", 1, 1);
    auto second = AssetStore::Create<Texture>("second", 1, 1);
    // The id plus 2^32 has the same low 32 bits as the id of first, so cutting it to an int would
    // find first instead of second.
    const std::int64_t wrapped = static_cast<std::int64_t>(first->GetInstanceID()) + (std::int64_t(1) << 32);
    ComponentContext ctx;
    EXPECT_EQ(ctx.Resolve(nlohmann::json{{"$ref", "second"}, {"$id", wrapped}}), second);
    EXPECT_EQ(ctx.Resolve(nlohmann::json{{"$ref", "second"}, {"$id", 1e30}}), second);
    // An id within range wins over the name: the reference says "second" but resolves to first.
    EXPECT_EQ(ctx.Resolve(nlohmann::json{{"$ref", "second"}, {"$id", first->GetInstanceID()}}), first);
}

}  // namespace
