// Integer fields of components read from bundles: only whole numbers within the field's range
// are taken; anything else leaves the field as it was.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/Prefab.h"
#include "engine/ui/FieldJson.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

// Checks the number rules of field reading at two levels. Here one table of JSON values goes
// straight through fieldjson::Read and ReadCount into an int, a count and an enum; the tree test
// below sends bad numbers through PrefabNode parsing and building and looks at the finished
// components. In both, a refused value must leave the target's earlier value in place, so each
// check depends on a known starting value.
TEST(FieldNumbers, IntegerFieldsTakeOnlyWholeNumbersWithinTheirRange) {
    using nlohmann::json;
    struct Case {
        json value;
        bool taken;  // as an int
        bool takenAsCount;
    };
    // The limits of int are tried on both sides: 2147483647 is taken, 2147483648 is not.
    // 12345678901234567890 still parses as an unsigned 64-bit integer, while the 24-digit number
    // becomes a double, so refusal is tested for both stored forms.
    const std::vector<Case> cases = {
        {7, true, true},
        {7.0, true, true},
        {json::parse("1e3"), true, true},
        {-7, true, false},
        {2147483647, true, true},
        {-2147483648LL, true, false},
        {2147483648LL, false, false},
        {json::parse("12345678901234567890"), false, false},
        {json::parse("123456789012345678901234"), false, false},
        {json::parse("1e30"), false, false},
        {json::parse("-1e30"), false, false},
        {2.5, false, false},
        {"7", false, false},
        {true, false, false},
        {nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const json fields = {{"n", c.value}};
        // The condition also keeps get<double> away from strings and null, where it would throw. A
        // double holds every 32-bit int exactly, and 1e3 gives 1000.
        const int expected = c.taken ? static_cast<int>(c.value.get<double>()) : 0;
        // -99 is not among the values above, so an untouched target can be told from a written
        // one.
        int asInt = -99;
        fieldjson::Read(fields, "n", asInt);
        EXPECT_EQ(asInt, c.taken ? expected : -99);
        int asCount = -99;
        fieldjson::ReadCount(fields, "n", asCount);
        // A count refuses negatives as well: -7 is taken as an int but leaves -99 here.
        EXPECT_EQ(asCount, c.takenAsCount ? expected : -99);
        Image::Type asEnum = Image::Type::Sliced;
        fieldjson::Read(fields, "n", asEnum);
        // An enum follows the int rule, so -7 is taken and cast as it stands.
        EXPECT_EQ(asEnum, c.taken ? static_cast<Image::Type>(expected) : Image::Type::Sliced);
    }
}

class FieldNumbersInTrees : public uitest::UiFixture {};

TEST_F(FieldNumbersInTrees, OutOfRangeNumbersLeaveTheComponentsAsTheyWere) {
    const char* tree = R"({"name": "panel", "components": [{"type": "RectTransform"}], "children": [
      {"name": "label", "components": [{"type": "RectTransform"},
        {"type": "Text", "fields": {"fontSize": 1e30, "resizeTextMinSize": -4, "resizeTextMaxSize": 12345678901234567890,
                                    "alignment": 4.0}}]},
      {"name": "bar", "components": [{"type": "RectTransform"},
        {"type": "Scrollbar", "fields": {"numberOfSteps": -3, "direction": 1e30}}]},
      {"name": "grid", "components": [{"type": "RectTransform"},
        {"type": "GridLayoutGroup", "fields": {"padding": [1, 2, 3, 1e30], "constraintCount": 2.5}}]}
    ]})";
    PrefabNode node;
    std::string error;
    // The checks below use the built tree, so a parse failure has to end the test here.
    ASSERT_TRUE(PrefabNode::FromJson(nlohmann::json::parse(tree), node, error)) << error;
    GameObject* panel = node.Build(MakeCanvas()->GetTransform(), ComponentContext());
    ASSERT_NE(panel, nullptr);
    auto* text = panel->GetTransform()->Find("label")->GetGameObject()->GetComponent<Text>();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->fontSize(), 14);  // the defaults
    EXPECT_EQ(text->resizeTextMinSize, 10);
    EXPECT_EQ(text->resizeTextMaxSize, 40);
    EXPECT_EQ(text->alignment(), TextAnchor::MiddleCenter);  // a whole number written with a fraction
    auto* bar = panel->GetTransform()->Find("bar")->GetGameObject()->GetComponent<Scrollbar>();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->numberOfSteps(), 0);
    EXPECT_EQ(bar->direction(), Scrollbar::Direction::LeftToRight);
    auto* grid = panel->GetTransform()->Find("grid")->GetGameObject()->GetComponent<GridLayoutGroup>();
    ASSERT_NE(grid, nullptr);
    // The four numbers are taken together or not at all: the 1e30 in last place keeps 1, 2 and 3
    // out too.
    EXPECT_EQ(grid->padding, RectOffset{});
    EXPECT_EQ(grid->constraintCount, 2);
}

}  // namespace
