// The shared helpers: colour texts, number lists, angles, float equality, layers of whole
// hierarchies around effects, and the layer masks.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "core/OVDefine.h"
#include "core/OVGlobal.h"
#include "core/OVLogManager.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "ui/OVUILog.h"

namespace {

struct ColorCase {
    const char* text;
    std::optional<OVGlobal::Color> expected;  // nullopt: the conversion fails
};

// The answer for a text that is too short. It is an ordinary result, unlike nullopt, which is kept
// for bad digits.
constexpr OVGlobal::Color kWhite(1, 1, 1, 1);
// The alpha byte 80 is hexadecimal for 128, and channels are divided by 255, which gives about
// 0.502.
constexpr OVGlobal::Color kHalfRed(1, 0, 0, 128.0f / 255.0f);

// A text that starts with "0x" must have at least ten characters, any other at least eight. The
// length is checked before the digits, so a short text gives white, and a bad digit matters only
// within the eight that are read.
TEST(ConvertRGBAToColor, FormsLengthsAndBadDigits) {
    const ColorCase cases[] = {
        {"FF000080", kHalfRed},
        {"0xFF000080", kHalfRed},
        {"ff000080", kHalfRed},      // either case
        {"FF000080FFFF", kHalfRed},  // characters after the eighth digit are ignored
        {"0xFF000080zz", kHalfRed},
        {"0xFF0000", kWhite},  // the prefix needs eight digits after it
        {"FF0000", kWhite},    // too short
        {"", kWhite},
        {"0x000000", kWhite},          // exactly eight characters, but the prefix form wants ten
        {"0X00FF00FF", std::nullopt},  // only "0x" is a prefix; "0X" is not a digit pair
        {"GG000080", std::nullopt},
        {"FF00008 ", std::nullopt},
        {"00FF0000", OVGlobal::Color(0, 1, 0, 0)},
    };
    for (const ColorCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto got = OVGlobal::ConvertRGBAToColor(c.text);
        // Also guards the code below, which may read the expected colour only when both sides
        // agree that there is one.
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (!got) continue;
        for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ((*got)[i], (*c.expected)[i]) << "channel " << i;
    }
    EXPECT_NEAR((*OVGlobal::ConvertRGBAToColor("FF000080")).a, 0.502f, 0.0005f);
}

// The remainder by 360 keeps the sign of the input, so a negative one is moved up by a turn: -90
// becomes 270, and 725 becomes 5. Whole turns, even negative ones like -720, give 0 and not 360.
TEST(GetNormalizedAngle, RemainderShiftedIntoOneTurn) {
    const struct {
        float in, out;
    } cases[] = {{-90, 270}, {725, 5}, {0, 0}, {360, 0}, {-720, 0}, {359.5f, 359.5f}, {-1, 359}};
    for (const auto& c : cases) EXPECT_FLOAT_EQ(OVGlobal::GetNormalizedAngle(c.in), c.out) << c.in;
}

// There is no tolerance: the next float above 1 already differs from 1, and the smallest denormal
// differs from 0. As with the == operator, the two zeros are equal and NaN is not equal to itself.
TEST(IsEqual, OnlyEqualValuesCompareEqual) {
    const float denorm = std::numeric_limits<float>::denorm_min();
    EXPECT_TRUE(OVGlobal::IsEqual(0.1f, 0.1f));
    EXPECT_TRUE(OVGlobal::IsEqual(0.0f, -0.0f));
    EXPECT_FALSE(OVGlobal::IsEqual(1.0f, std::nextafter(1.0f, 2.0f)));
    EXPECT_FALSE(OVGlobal::IsEqual(denorm, 0.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(OVGlobal::IsEqual(nan, nan));
}

// The result is x1*y2 - y1*x2. A turn from the x axis to the y axis gives 1, the reverse gives -1,
// and parallel vectors give 0, as in 2*6 - 3*4.
TEST(CrossVector2, SignFollowsTurnDirection) {
    EXPECT_FLOAT_EQ(OVGlobal::CrossVector2({1, 0}, {0, 1}), 1.0f);
    EXPECT_FLOAT_EQ(OVGlobal::CrossVector2({0, 1}, {1, 0}), -1.0f);
    EXPECT_FLOAT_EQ(OVGlobal::CrossVector2({2, 3}, {4, 6}), 0.0f);
}

// Opens the UI log around each test, because the error lines of GetNumberFromString are read back
// from there.
class NumberFromString : public ::testing::Test {
protected:
    void SetUp() override { OVLogManager::Instance().InitUILog(); }
    void TearDown() override { OVLogManager::Instance().Release(); }
    static std::vector<std::string> Lines() { return OVLogManager::Instance().GetUILog()->GetLines(); }
};

// Absent input and bad input are kept apart. An empty text or a null word gives nullopt without an
// error, while a part that is no 32-bit integer becomes 0 with one error line, so the other
// numbers keep their positions.
TEST_F(NumberFromString, PartsSeparatorsAndFailures) {
    using V = std::vector<std::int32_t>;
    const struct {
        const char* text;
        const char* separator;
        std::optional<V> expected;
        std::size_t errors;
    } cases[] = {
        {"1,a,3", ",", V{1, 0, 3}, 1},
        {"NULL", ",", std::nullopt, 0},
        {"null", ",", std::nullopt, 0},
        {"", ",", std::nullopt, 0},
        {" 4 , -5,+6", ",", V{4, -5, 6}, 0},  // white space around a part and signs are allowed
        {"1;2,3", ",;", V{1, 2, 3}, 0},       // every separator character splits
        {"1,,3", ",", V{1, 0, 3}, 1},         // an empty part stays, as 0
        {"7", ",", V{7}, 0},
        {"2147483648,1", ",", V{0, 1}, 1},  // out of range
        {"1.5,2", ",", V{0, 2}, 1},
        {"1 2\t3", "", V{1, 2, 3}, 0},  // no separator: white space splits
        {"1、2", "、", V{1, 2}, 0},     // a separator outside ASCII
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The log is not cleared between cases, so only the lines added by this case are counted.
        const std::size_t before = Lines().size();
        EXPECT_EQ(OVGlobal::GetNumberFromString(c.text, c.separator), c.expected);
        EXPECT_EQ(Lines().size() - before, c.errors);
    }
    // A null pointer counts as absent, like the empty text.
    EXPECT_EQ(OVGlobal::GetNumberFromString(nullptr, ","), std::nullopt);
}

TEST_F(NumberFromString, ErrorNamesTextAndSeparator) {
    OVGlobal::GetNumberFromString("1,a,3", ",");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("ERROR: GetNumberFromString convert Error! 1,a,3 with spearator ,"), std::string::npos)
        << lines[0];
}

// The words count only in all lower or all upper case, so "Null" is ordinary text. White space is
// not trimmed, so a single space is not empty.
TEST(IsNullOrEmpty, AbsentEmptyAndNullWords) {
    const std::string nullWord = "null";
    EXPECT_TRUE(OVGlobal::IsNullOrEmpty(nullptr));
    EXPECT_TRUE(OVGlobal::IsNullOrEmpty(&nullWord));
    EXPECT_TRUE(OVGlobal::IsNullOrEmpty(""));
    EXPECT_TRUE(OVGlobal::IsNullOrEmpty("NULL"));
    EXPECT_FALSE(OVGlobal::IsNullOrEmpty("Null"));
    EXPECT_FALSE(OVGlobal::IsNullOrEmpty(" "));
}

struct NamedShader {
    std::string name;
    const std::string& GetName() const { return name; }
};

// The whole name has to match, including case. The transparent shader begins with the full name of
// the plain one, so a check of the prefix alone would wrongly accept it.
TEST(IsActorShader, ExactDyeShaderNames) {
    const NamedShader role{"Custom/Actor/Kestrin_DyeColor_Role"};
    const NamedShader plain{"Custom/Actor/Kestrin_DyeColor"};
    const NamedShader transparent{"Custom/Actor/Kestrin_DyeColor_Transparent"};
    const NamedShader lower{"custom/actor/kestrin_dyecolor"};
    EXPECT_TRUE(OVGlobal::IsActorShader(&role));
    EXPECT_TRUE(OVGlobal::IsActorShader(&plain));
    EXPECT_FALSE(OVGlobal::IsActorShader(&transparent));
    EXPECT_FALSE(OVGlobal::IsActorShader(&lower));
    // The cast gives the null pointer a type, which a bare nullptr would not supply.
    EXPECT_FALSE(OVGlobal::IsActorShader(static_cast<const NamedShader*>(nullptr)));
}

TEST(Layers, EffectUsedLayersAndMasks) {
    // Runs one step past both ends of the valid layers 0 to 31, so numbers that are no layer must
    // also answer false.
    for (int layer = -1; layer < 33; ++layer) {
        const bool used = layer == 5 || layer == 12 || layer == 18 || layer == 30;
        EXPECT_EQ(OVGlobal::IsEffectUsedLayer(layer), used) << layer;
    }
    // A mask has one bit for each layer: 512 is 1 << 9. The second mask has bits 8, 9, 10, 11, 14
    // and 22 set.
    EXPECT_EQ(OVDefine::VoxelDynamicLayerMask, 512);
    EXPECT_EQ(OVDefine::ScreenHitLayerMask, 4214528);
}

// A character model with an effect below its hand, and a second effect marked only by the effect
// manager (no tag).
class SetToLayerTest : public ::testing::Test {
protected:
    // Builds actor > body > hand > fx > spark, and managed_fx with its child directly below actor.
    // Only fx carries the effect tag; managed_fx is recognised through the check installed at the
    // end.
    void SetUp() override {
        engine::Engine::Instance().Reset();
        actor = engine::GameObject::Create("actor");
        body = engine::GameObject::Create("body", actor);
        hand = engine::GameObject::Create("hand", body);
        effect = engine::GameObject::Create("fx", hand);
        effect->SetTag(OVDefine::TagEffect);
        spark = engine::GameObject::Create("spark", effect);
        untagged = engine::GameObject::Create("managed_fx", actor);
        untaggedChild = engine::GameObject::Create("managed_fx_child", untagged);
        OVGlobal::SetEffectBelongCheck([this](engine::Transform* t) { return t == untagged->GetTransform(); });
    }
    // The installed check captures this fixture, so it has to be removed before the fixture goes
    // away.
    void TearDown() override {
        OVGlobal::SetEffectBelongCheck(nullptr);
        engine::Engine::Instance().Reset();
    }
    // Lists the layers in a fixed order that the expected values follow: actor, body, hand, fx,
    // spark, managed_fx and its child.
    std::vector<int> Layers() const {
        std::vector<int> out;
        for (auto* go : {actor, body, hand, effect, spark, untagged, untaggedChild}) out.push_back(go->GetLayer());
        return out;
    }

    engine::GameObject* actor = nullptr;
    engine::GameObject* body = nullptr;
    engine::GameObject* hand = nullptr;
    engine::GameObject* effect = nullptr;
    engine::GameObject* spark = nullptr;
    engine::GameObject* untagged = nullptr;
    engine::GameObject* untaggedChild = nullptr;
};

// The three model parts take layer 22. Both effects go to 16 together with everything below them,
// whether found by tag or by the check.
TEST_F(SetToLayerTest, EffectSubtreesKeepEffectLayer) {
    OVGlobal::SetToLayer(actor, OVDefine::LayerActorMain);
    EXPECT_EQ(Layers(), (std::vector<int>{22, 22, 22, 16, 16, 16, 16}));
}

// For these five layers effects get no special treatment. The tree is first set to the mixed state
// of 22 and 16, so every object has to change or already be on the target.
TEST_F(SetToLayerTest, KeptLayersApplyToTheWholeTree) {
    for (int layer : {5, 12, 16, 18, 30}) {
        OVGlobal::SetToLayer(actor, OVDefine::LayerActorMain);
        OVGlobal::SetToLayer(actor, layer);
        EXPECT_EQ(Layers(), std::vector<int>(7, layer)) << layer;
    }
}

// An effect already on layer 30 keeps it and passes it on to spark, which was on 0. The other
// effect was not on 30 and goes to 16 as usual.
TEST_F(SetToLayerTest, EffectOnEffectLightStaysThere) {
    effect->SetLayer(OVDefine::LayerEffectLight);
    OVGlobal::SetToLayer(actor, OVDefine::LayerPlayer);
    EXPECT_EQ(Layers(), (std::vector<int>{10, 10, 10, 30, 30, 16, 16}));
}

TEST_F(SetToLayerTest, NullRootIsIgnored) {
    OVGlobal::SetToLayer(nullptr, 3);
    EXPECT_EQ(Layers(), std::vector<int>(7, 0));
}

}  // namespace
