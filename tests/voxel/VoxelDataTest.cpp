// Node records and their typed view: the kinds of the properties, absent and present entries,
// duplicated types, compaction per class, and the record a loaded and a copied node share with
// their component.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/assets/AssetBundle.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Prefab.h"
#include "tests/voxel/VoxelFixture.h"
#include "voxel/OVVoxelCommon.h"
#include "voxel/OVVoxelDataObject.h"

namespace {

using D = OVVoxelDefine;

// Tests here build records by hand, as flat lists of typed number and text entries, and read them
// back through the typed view OVVoxelDataObject. The view keeps no values of its own: getters
// search the shared record and setters write into it, so most checks change one side and look at
// the other. Compaction produces a second record that shares entries with the first, which is why
// some checks compare pointers instead of values. The last test takes a record through a bundle, a
// load and two instantiations, and needs frames to run before the asset arrives.
std::shared_ptr<OVSerialData> Record(std::int32_t classType = 0) {
    auto d = std::make_shared<OVSerialData>();
    d->classType = classType;
    return d;
}

TEST(VoxelRecord, StoredValuesReadThroughEachKind) {
    struct Case {
        const char* what;
        double stored;
        std::int32_t asInt;    // DesignID
        std::uint32_t asUInt;  // EditID
        bool asBool;           // ViewAutoWork
        float asFloat;         // GroundHeight
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Whole numbers behave as if the double were truncated to 64 bits and then cut to the low 32:
    // 4294967301 is 2^32 + 5 and reads 5, while -2.9 becomes -2 and reads 4294967294 unsigned.
    // Values that 64 signed bits cannot hold read 0, and 1e19 is above that limit of about
    // 9.22e18. A bool is true only for exactly 1.0, so 2.0 is false.
    const Case cases[] = {
        {"truncation toward zero", 2.9, 2, 2, false, 2.9f},
        {"negative truncation toward zero", -2.9, -2, 4294967294u, false, -2.9f},
        {"2.0 is no bool", 2.0, 2, 2, false, 2.0f},
        {"exactly 1.0 is true", 1.0, 1, 1, true, 1.0f},
        {"-1 wraps as unsigned", -1.0, -1, 4294967295u, false, -1.0f},
        {"beyond int32 wraps", 4294967296.0 + 5.0, 5, 5, false, 4294967301.0f},
        {"NaN reads 0", nan, 0, 0, false, static_cast<float>(nan)},
        {"infinity reads 0", inf, 0, 0, false, static_cast<float>(inf)},
        {"beyond int64 reads 0", 1e19, 0, 0, false, 1e19f},
    };
    for (const Case& c : cases) {
        auto data = Record();
        // The same value is stored under four types, one for each kind of getter, so a single
        // record covers a whole row of the table.
        for (auto var : {D::DESIGN_ID, D::EDIT_ID, D::VIEW_AUTO_WORK, D::GROUND_HEIGHT})
            data->numberDatas.push_back(std::make_shared<OVSerialNumberData>(var, c.stored));
        OVVoxelDataObject view(data);
        EXPECT_EQ(view.DesignID(), c.asInt) << c.what;
        EXPECT_EQ(view.EditID(), c.asUInt) << c.what;
        EXPECT_EQ(view.ViewAutoWork(), c.asBool) << c.what;
        // NaN never compares equal, not even to itself, so it needs its own check. Infinity passes
        // the ordinary comparison.
        if (std::isnan(c.asFloat))
            EXPECT_TRUE(std::isnan(view.GroundHeight())) << c.what;
        else
            EXPECT_FLOAT_EQ(view.GroundHeight(), c.asFloat) << c.what;
    }
}

TEST(VoxelRecord, AbsentEntriesReadEmptyAndZeroWritesAddNothing) {
    auto data = Record();
    OVVoxelDataObject view(data);
    EXPECT_EQ(view.SizeX(), 0);
    EXPECT_EQ(view.EditID(), 0u);
    EXPECT_FALSE(view.DefaultLeave());
    EXPECT_EQ(view.PrefabName(), "");
    EXPECT_FLOAT_EQ(view.AnimationEnterDelay(), 0);

    // Writing a default value to an absent entry leaves the record as it is, so reading and
    // writing back an unset attribute does not make the record grow.
    view.SetSizeX(0);
    view.SetDefaultLeave(false);
    view.SetPrefabName("");
    EXPECT_TRUE(data->numberDatas.empty());
    EXPECT_TRUE(data->stringDatas.empty());

    // Present entries keep their place when set to 0 or "".
    view.SetSizeX(3);
    view.SetPrefabName("door");
    // Once an entry exists, a zero has to be stored, since skipping the write would leave the old
    // 3 in place.
    view.SetSizeX(0);
    view.SetPrefabName("");
    ASSERT_EQ(data->numberDatas.size(), 1u);
    EXPECT_EQ(data->numberDatas[0]->VarValue, 0.0);
    ASSERT_EQ(data->stringDatas.size(), 1u);
    EXPECT_EQ(data->stringDatas[0]->VarValue, "");

    // Writes store doubles; bools 1.0 and 0.0.
    view.SetViewAutoWork(true);
    EXPECT_EQ(data->GetNumberValue(D::VIEW_AUTO_WORK), 1.0);
    view.SetViewAutoWork(false);
    EXPECT_EQ(data->GetNumberValue(D::VIEW_AUTO_WORK), 0.0);
    // The largest unsigned value fits a double exactly. Passing through a signed 32-bit number on
    // the way would store -1 instead.
    view.SetEditID(4294967295u);
    EXPECT_EQ(data->GetNumberValue(D::EDIT_ID), 4294967295.0);

    // A view without a record reads nothing and ignores writes.
    OVVoxelDataObject none;
    // A view built without a record is a valid state: setters do nothing and getters give the
    // defaults, so callers need no check first.
    none.SetSizeX(5);
    EXPECT_EQ(none.SizeX(), 0);
    EXPECT_EQ(none.VoxelType(), 0);
}

TEST(VoxelRecord, TheFirstEntryOfATypeWins) {
    auto data = Record();
    // The entries are put in directly because the setters would update the first entry instead of
    // adding a second of the same type.
    data->numberDatas = {std::make_shared<OVSerialNumberData>(D::SIZE_X, 4),
                         std::make_shared<OVSerialNumberData>(D::SIZE_X, 9)};
    data->stringDatas = {std::make_shared<OVSerialStringData>(D::PREFAB_NAME, "a"),
                         std::make_shared<OVSerialStringData>(D::PREFAB_NAME, "b")};
    OVVoxelDataObject view(data);
    EXPECT_EQ(view.SizeX(), 4);
    EXPECT_EQ(view.PrefabName(), "a");
    // Reads and writes must pick the same entry. If the setter changed the second one, the getter
    // would go on returning the old 4.
    view.SetSizeX(6);
    view.SetPrefabName("c");
    EXPECT_EQ(data->numberDatas[0]->VarValue, 6);
    EXPECT_EQ(data->numberDatas[1]->VarValue, 9);
    EXPECT_EQ(data->stringDatas[1]->VarValue, "b");
    EXPECT_EQ(view.PrefabName(), "c");
}

// The types a compacted record keeps, numbers then texts, for one record holding every type.
struct Compacted {
    std::vector<std::int32_t> numbers;
    std::vector<std::int32_t> texts;
};

// Returns the types that survive compaction in the order they come out, so a caller can compare
// both the selection and the order.
Compacted CompactAll(std::int32_t classType, double designType) {
    auto data = Record(classType);
    // Every text type and every number type, numbers in descending order of type.
    for (std::int32_t t = 43; t >= 0; --t) data->numberDatas.push_back(std::make_shared<OVSerialNumberData>(t, 7));
    // The loop has already stored this type, so the call changes that entry where it stands and
    // the descending order is kept.
    data->SetNumberValue(D::DESIGN_TYPE, designType);
    for (std::int32_t t : {16, 17, 20, 28, 34, 35})
        data->stringDatas.push_back(std::make_shared<OVSerialStringData>(t, "x"));
    // The value 7 in the other entries is simply non-zero. Compaction drops zeros, which would
    // hide whether a type is on the keep-list.
    auto out = OVVoxelDataObject::GenOptimizeData(data);
    EXPECT_EQ(out->classType, classType);
    Compacted c;
    for (auto& e : out->numberDatas) c.numbers.push_back(e->VarType);
    for (auto& e : out->stringDatas) c.texts.push_back(e->VarType);
    // Shared entries, not copies.
    if (!out->numberDatas.empty()) {
        // Comparing pointers tells sharing from copying. A change to a shared entry shows in both
        // records, so a compacted record is not independent of its source.
        bool shared = false;
        for (auto& e : data->numberDatas) shared = shared || e == out->numberDatas[0];
        EXPECT_TRUE(shared);
    }
    return c;
}

// Turns a keep-list into the order CompactAll stores the entries in, whatever order the list
// itself is written in. The argument is taken by value, so the shared constant is not reordered.
std::vector<std::int32_t> Descending(std::vector<std::int32_t> v) {
    std::sort(v.begin(), v.end(), std::greater<>());
    return v;
}

TEST(VoxelRecord, CompactionKeepsTheAttributesOfEachClassInStoredOrder) {
    // Every type is stored as a number too, so the numbers kept are the whole keep-list.
    const std::vector<std::int32_t> objectNumbers = D::VARS_OBJECT;
    struct Case {
        const char* what;
        std::int32_t classType;
        double designType;
        std::vector<std::int32_t> numbers;
        std::vector<std::int32_t> texts;
    };
    // Joins the lists without sorting or merging them, because the second keep-list's entries must
    // follow the first's as a separate run.
    auto plus = [](std::vector<std::int32_t> a, std::vector<std::int32_t> b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The class chooses the base list, and only the object-like classes add a list for their
    // design type: 3 adds the channel attributes and 1 the carrier ones. A chunk with design type
    // 3 therefore gets no channel entries. The design type is compared as stored, since truncating
    // 3.5 would turn that row into a channel.
    const Case cases[] = {
        {"chunk drops its design type", D::CHUNK, 3, Descending({3, 4, 6, 7, 8, 13, 10, 18, 36}), {}},
        {"floor", D::FLOOR, 0, Descending(D::VARS_FLOOR), {}},
        {"terrain keeps nothing", D::TERRAIN, 1, {}, {}},
        {"plain object", D::OBJECT, 4, Descending(objectNumbers), {16, 17, 20}},
        // The design keep-list is applied after the object's, each in stored order.
        {"channel object",
         D::OBJECT,
         3,
         plus(Descending(objectNumbers), Descending(D::VARS_DESIGN_CHANNEL)),
         {16, 17, 20, 34, 35}},
        {"carrier block model",
         D::BLOCKMODEL,
         1,
         plus(Descending(objectNumbers), Descending(D::VARS_DESIGN_CARRIER)),
         {16, 17, 20, 28}},
        {"design type 3.5 is neither", D::BLOCK, 3.5, Descending(objectNumbers), {16, 17, 20}},
    };
    for (const Case& c : cases) {
        Compacted got = CompactAll(c.classType, c.designType);
        EXPECT_EQ(got.numbers, c.numbers) << c.what;
        EXPECT_EQ(got.texts, c.texts) << c.what;
    }
}

TEST(VoxelRecord, CompactionDropsZerosAndEmptyTextsEvenWhenKept) {
    auto data = Record(D::OBJECT);
    // Both types are on the object's keep-list, so only the zero value can explain why the first
    // entry disappears.
    data->numberDatas = {std::make_shared<OVSerialNumberData>(D::SIZE_X, 0),
                         std::make_shared<OVSerialNumberData>(D::SIZE_Y, 2)};
    data->stringDatas = {std::make_shared<OVSerialStringData>(D::PREFAB_NAME, "")};
    OVVoxelDataObject node(data);
    // GenSerialData hands back a compacted record and leaves the node on its old one, whereas
    // OptimizeData further down swaps the node's own record.
    auto copy = node.GenSerialData();
    EXPECT_EQ(node.serialData, data);  // left as it was
    ASSERT_EQ(copy->numberDatas.size(), 1u);
    EXPECT_EQ(copy->numberDatas[0]->VarType, D::SIZE_Y);
    EXPECT_TRUE(copy->stringDatas.empty());
    node.OptimizeData();
    // After the swap the node no longer writes to the old record, so anyone still holding that one
    // misses later additions.
    EXPECT_NE(node.serialData, data);
    EXPECT_EQ(node.SizeY(), 2);
}

TEST(VoxelRecord, MaskTests) {
    // The ten lowest bits are set, which includes the eight tested kinds and the two bits above
    // them.
    const std::int32_t all = 0x3ff;
    EXPECT_TRUE(OVVoxelCommon::IsWalkable(1) && OVVoxelCommon::IsSlope(2) && OVVoxelCommon::IsLadder(4) &&
                OVVoxelCommon::IsChannel(8) && OVVoxelCommon::IsDanger(16) && OVVoxelCommon::IsPlayerWalkable(32) &&
                OVVoxelCommon::IsWater(64) && OVVoxelCommon::IsWall(128));
    // With every other bit set and only 128 cleared, a test that looked at a neighbouring bit or
    // merely at a non-zero mask would wrongly answer true.
    EXPECT_FALSE(OVVoxelCommon::IsWall(all & ~128));
    EXPECT_FALSE(OVVoxelCommon::IsWalkable(256 | 512));
}

TEST(VoxelRecord, JsonFormRoundTripsAndRefusesBadEntries) {
    auto data = Record(D::OBJECT);
    data->SetNumberValue(D::SIZE_X, 2.5);
    data->SetStringValue(D::PREFAB_NAME, "door");
    const nlohmann::json j = data->ToJson();
    // The keys and the numeric types are a stored format: 7 is the object class, 6 the x size and
    // 20 the prefab name. Renumbering a constant would make existing data read as something else.
    EXPECT_EQ(j, nlohmann::json::parse(
                     R"({"classType": 7, "numberDatas": [{"VarType": 6, "VarValue": 2.5}],
                         "stringDatas": [{"VarType": 20, "VarValue": "door"}]})"));
    OVSerialData back;
    OVSerialData::ReadJson(j, back);
    EXPECT_EQ(back.ToJson(), j);

    // An array with one bad entry is not taken; the other fields still are.
    OVSerialData kept;
    kept.SetNumberValue(D::SIZE_Y, 1);
    // The first number entry is valid, but the second has a fractional type, so the array is
    // refused as a whole and the size set before remains. The text entry fails because it has no
    // value.
    OVSerialData::ReadJson(nlohmann::json::parse(R"({"classType": 4,
        "numberDatas": [{"VarType": 6, "VarValue": 1}, {"VarType": 1.5, "VarValue": 1}],
        "stringDatas": [{"VarType": 20}]})"),
                           kept);
    EXPECT_EQ(kept.classType, 4);
    ASSERT_EQ(kept.numberDatas.size(), 1u);
    EXPECT_EQ(kept.numberDatas[0]->VarType, D::SIZE_Y);
}

// ---- records inside bundles ------------------------------------------------------------------

class VoxelRecordBundle : public ovtest::VoxelFixture {};

TEST_F(VoxelRecordBundle, LoadedAndCopiedNodesShareTheirComponentsRecord) {
    engine::PrefabNode root;
    root.name = "crate";
    engine::PrefabComponent mono;
    mono.type = "OVVoxelMono";
    // The fields are written as raw numbers, as they would lie in a bundle: 7 is the object class,
    // and the types 6, 13 and 20 are the x size, design id and prefab name read back below.
    mono.fields = {{"enabled", true},
                   {"serialData",
                    {{"classType", 7},
                     {"numberDatas", {{{"VarType", 6}, {"VarValue", 2}}, {{"VarType", 13}, {"VarValue", 77}}}},
                     {"stringDatas", {{{"VarType", 20}, {"VarValue", "crate"}}}}}}};
    root.components.push_back(mono);
    engine::BundleWriter w("voxel/crate.bundle");
    w.AddPrefab("crate", root);
    Write(w, "voxel/crate.bundle");

    AssetObject loaded;
    // The callback writes to a local variable by reference, so that variable has to live until the
    // load has answered.
    mgr().LoadVoxel("voxel/crate.bundle",
                    LoadAction([&](const AssetObject& o, const std::string&, AssetType) { loaded = o; }),
                    AssetType::Scene);
    // Loading takes an unknown number of frames, so the loop ends on arrival. The limit of 20
    // turns a load that never answers into a failure instead of a hang.
    for (int i = 0; i < 20 && !loaded; ++i) Frame();
    ASSERT_TRUE(loaded);
    auto* first = dynamic_cast<engine::GameObject*>(engine::Instantiate(loaded.get()));
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetName(), "crate(Clone)");
    // This copies the live object and not the loaded asset, so duplicating an object already in
    // the scene is covered too.
    auto* second = dynamic_cast<engine::GameObject*>(engine::Instantiate(first));
    ASSERT_TRUE(second);

    for (engine::GameObject* go : {first, second}) {
        auto node = Wrap<OVVoxelObject>(go);
        ASSERT_TRUE(node);
        EXPECT_EQ(node->SizeX(), 2);
        EXPECT_EQ(node->DesignID(), 77);
        EXPECT_EQ(node->PrefabName(), "crate");
        // The node writes through to the component.
        node->SetSizeY(5);
        // The y size was not in the bundle, so finding 5 in the component's record shows that the
        // setter added the entry there and not in a private copy.
        EXPECT_EQ(go->GetComponent<OVVoxelMono>()->serialData->GetNumberValue(D::SIZE_Y), 5);
        EXPECT_EQ(node->serialData, go->GetComponent<OVVoxelMono>()->serialData);
    }
    // A copy's record is its own.
    EXPECT_NE(first->GetComponent<OVVoxelMono>()->serialData, second->GetComponent<OVVoxelMono>()->serialData);
}

}  // namespace
