/*
 * Writes an ovinternal.cfg into a temporary game tree, lets OVInternalConfig::Init parse it and
 * compares the public fields it fills with the expected values. The config is one shared instance,
 * so fields that Init does not reset carry over from one Init to the next, and some tests rely on
 * that. Failures are checked in two ways: by the return value for a file that cannot be used at
 * all, and by the error lines in the log for single values that cannot be read.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/GameTree.h"

#include <memory>
#include <string>
#include <vector>

#include "core/OVInternalConfig.h"
#include "core/OVLogManager.h"
#include "engine/core/Application.h"
#include "platform/PlatformHelper.h"
#include "tests/support/TempDir.h"
#include "ui/OVUILog.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;
using RP = PlatformHelper::RuntimePlatform;

// A game tree whose data root is the temporary folder itself; the file goes to
// gameconfig/ovinternal.cfg there.
class InternalConfigTest : public ovtest::GameTreeTest {
protected:
    // Takes only the child elements and adds the root that Init requires. A second call in the
    // same test replaces the file of the first. Tests that need another root, a byte order mark or
    // a second copy of the file write it themselves.
    bool InitWith(const std::string& body) {
        m_Tree.WriteFile(OVInternalConfig::InternalCfgFile, "<internal>" + body + "</internal>");
        return Cfg().Init();
    }

    static OVInternalConfig& Cfg() { return OVInternalConfig::Instance(); }
};

// The start values come from Init, not from construction: LongPressCD is 0 here, yet 1 after an
// Init that finds no usable file. The test therefore needs an instance on which Init has not run.
TEST_F(InternalConfigTest, EverythingIsZeroOrEmptyBeforeInit) {
    const OVInternalConfig& c = Cfg();
    EXPECT_EQ(c.LongPressCD, 0.0f);
    EXPECT_EQ(c.ShadowBias, 0.0f);
    EXPECT_EQ(c.DropItemStepCount, 0);
    EXPECT_EQ(c.SceneDarkAmbientColor, (OVInternalConfig::Color{0, 0, 0, 0}));
    EXPECT_TRUE(c.PreloadAssets.empty());
    EXPECT_TRUE(c.GrassMoveDistance.empty());
}

// Init puts the start values in place even when it then fails, so callers that ignore the result
// still get usable numbers instead of leftovers.
TEST_F(InternalConfigTest, UnusableFilesAnswerFalseAndLeaveTheResetValues) {
    struct Case {
        const char* name;
        const char* content;  // nullptr: no file at all
    };
    // The two cases with elements carry a Bias of 0.2. If Init accepted the foreign root, or kept
    // what it read before the missing end tag of Shadow, ShadowBias would be 0.2 and not the start
    // value 0.05.
    const std::vector<Case> cases = {
        {"missing", nullptr},
        {"empty", ""},
        {"foreign root", "<config><Shadow Bias=\"0.2\"/></config>"},
        {"not well-formed", "<internal><Shadow Bias=\"0.2\"></internal>"},
    };
    for (const Case& c : cases) {
        // A new folder for each case keeps the file of one case from being found by the next.
        ovtest::TempDir tree;
        tree.MakeDir("app/data");
        engine::Application::SetDataPath(tree.Join("app/data"));
        if (c.content) tree.WriteFile(OVInternalConfig::InternalCfgFile, c.content);
        // Neither the files nor the start values contain 9 or 7. After the failed Init the 9 must
        // be gone, which proves the reset ran, while the 7 must still be there.
        Cfg().ShadowBias = 9.0f;
        Cfg().CameraMaxPitch = 7.0f;
        // The log keeps growing over the cases, so the check is on the difference: each failure
        // adds exactly one line.
        const std::size_t errorsBefore = ErrorLines().size();
        EXPECT_FALSE(Cfg().Init()) << c.name;
        EXPECT_EQ(ErrorLines().size(), errorsBefore + 1) << c.name;
        EXPECT_EQ(Cfg().DropItemStepCount, 3) << c.name;
        EXPECT_EQ(Cfg().ShadowBias, 0.05f) << c.name;
        EXPECT_EQ(Cfg().LongPressCD, 1.0f) << c.name;
        EXPECT_EQ(Cfg().SceneDarkAmbientColor, (OVInternalConfig::Color{0.5f, 0.5f, 0.5f, 1.0f})) << c.name;
        // A value without a start value is not touched.
        EXPECT_EQ(Cfg().CameraMaxPitch, 7.0f) << c.name;
    }
}

TEST_F(InternalConfigTest, ReadsEveryElement) {
    // The file begins with a UTF-8 byte order mark and an XML declaration, and the parser has to
    // accept both before the root.
    m_Tree.WriteFile(
        OVInternalConfig::InternalCfgFile,
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<internal>\n"
        "  <Preload><a name=\"ui/ui.bundle\" loadtype=\"3\"/></Preload>\n"
        "  <Persistent><b name=\"effect/hit.prefab\" count=\"4\"/></Persistent>\n"
        "  <Grass PushForce=\"1.5\" BackFactor=\"0.25\" TotalTime=\"2\" RoleRadius=\"0.75\" SpeedFactor=\"3\">\n"
        "    <GrassMove0 DistanceRate=\"0\"/><GrassMove1 DistanceRate=\"0.5\"/><GrassMove2 DistanceRate=\"1\"/>\n"
        "  </Grass>\n"
        "  <CameraNonlinear CallbackTime=\"0.3\"/>\n"
        "  <FlySpeed Up=\"4\" Down=\"6\"/>\n"
        "  <LongPressCD Time=\"0.8\"/>\n"
        "  <Volume Player=\"80\" Boss=\"100\" Other=\"25\"/>\n"
        "  <PinScale Factor=\"0.02\"/>\n"
        "  <ChooseRole SwipeFactor=\"0.05\"/>\n"
        "  <DropItem MinStayTime=\"1.5\" StepLength=\"0.25\" StepCount=\"5\"/>\n"
        "  <RimColor><RimColorParam0 Color=\"1\" Power=\"2\" Intensity=\"3\" ShadowCoef=\"4\"/></RimColor>\n"
        "  <Joystick DragBaseRadius=\"120\"/>\n"
        "  <Shadow Bias=\"0.1\"/>\n"
        "  <HitFly StandUpTime=\"0.7\"/>\n"
        "  <SceneDark ChangeTime=\"1.25\" AmbientColorR=\"0.1\" AmbientColorG=\"0.2\" AmbientColorB=\"0.3\"/>\n"
        "  <Dof MinStartParam=\"0.6\"/>\n"
        "  <HurtShake CoolDown=\"0.4\"/>\n"
        "  <TestPlatform TestPlatformId=\"107\"/>\n"
        "  <CameraLimit MaxPitch=\"60\" MinPitch=\"-10\"/>\n"
        "  <WindowReleaseDefaultScreenResolution>\n"
        "    <ScreenResolution1 Width=\"1280\" Height=\"720\" Priority=\"2\" Name=\"HD\"/>\n"
        "    <ScreenResolution2 Width=\"1920\" Height=\"1080\" Priority=\"1\" Name=\"Full HD\"/>\n"
        "  </WindowReleaseDefaultScreenResolution>\n"
        "  <Unknown Value=\"1\"/><shadow Bias=\"9\"/>\n"
        "</internal>\n");
    ASSERT_TRUE(Cfg().Init());
    const OVInternalConfig& c = Cfg();
    // The key is the name attribute. The tags a and b play no part in the result.
    EXPECT_THAT(c.PreloadAssets, ElementsAre(Pair("ui/ui.bundle", 3)));
    EXPECT_THAT(c.PersistentObject, ElementsAre(Pair("effect/hit.prefab", 4)));
    EXPECT_EQ(c.GrassPushForce, 1.5f);
    EXPECT_EQ(c.GrassBackFactor, 0.25f);
    EXPECT_EQ(c.GrassMoveTotalTime, 2.0f);
    EXPECT_EQ(c.GrassActorRoleRadius, 0.75f);
    EXPECT_EQ(c.GrassSpeedFactor, 3.0f);
    EXPECT_THAT(c.GrassMoveDistance, ElementsAre(0.0f, 0.5f, 1.0f));
    EXPECT_EQ(c.CameraNonlinearCallbackTime, 0.3f);
    EXPECT_EQ(c.FlyUpSpeed, 4.0f);
    EXPECT_EQ(c.FlyDownSpeed, 6.0f);
    EXPECT_EQ(c.LongPressCD, 0.8f);
    // The file holds volumes as percentages and the fields hold fractions, so 80 becomes 0.8. The
    // expected value is written as the same float division because EXPECT_EQ compares without
    // tolerance.
    EXPECT_EQ(c.PlayerSoundVolume, 80.0f / 100.0f);
    EXPECT_EQ(c.BossSoundVolume, 1.0f);
    EXPECT_EQ(c.OtherSoundVolume, 0.25f);
    EXPECT_EQ(c.PinScaleFactor, 0.02f);
    EXPECT_EQ(c.ChooseRoleSwipeFactor, 0.05f);
    EXPECT_EQ(c.DropItemMinStayTime, 1.5f);
    EXPECT_EQ(c.DropItemStepLength, 0.25f);
    EXPECT_EQ(c.DropItemStepCount, 5);
    EXPECT_EQ(c.RimColorCount, 1);
    EXPECT_THAT(c.RimColorColor, ElementsAre(1.0f));
    EXPECT_THAT(c.RimColorPower, ElementsAre(2.0f));
    EXPECT_THAT(c.RimColorIntensity, ElementsAre(3.0f));
    EXPECT_THAT(c.RimColorShadowCoef, ElementsAre(4.0f));
    EXPECT_EQ(c.JoystickDragBaseRadius, 120.0f);
    EXPECT_EQ(c.ShadowBias, 0.1f);  // the lower-case "shadow" is another tag
    EXPECT_EQ(c.HitFlyStandUpTime, 0.7f);
    EXPECT_EQ(c.SceneDarkChangeTime, 1.25f);
    // The element has attributes for red, green and blue only; alpha is 1 whatever the file says.
    EXPECT_EQ(c.SceneDarkAmbientColor, (OVInternalConfig::Color{0.1f, 0.2f, 0.3f, 1.0f}));
    EXPECT_EQ(c.DofMinStartParam, 0.6f);
    EXPECT_EQ(c.HurtShakeCD, 0.4f);
    EXPECT_EQ(c.TestPlatformId, 107);
    EXPECT_EQ(c.CameraMaxPitch, 60.0f);
    EXPECT_EQ(c.CameraMinPitch, -10.0f);
    // The lists keep the order of the file and are not sorted by Priority, which is why the
    // priorities read 2, 1.
    EXPECT_EQ(c.WindowReleaseDefaultScreenResolutionCount, 2);
    EXPECT_THAT(c.ScreenResolutionWidth, ElementsAre(1280, 1920));
    EXPECT_THAT(c.ScreenResolutionHeight, ElementsAre(720, 1080));
    EXPECT_THAT(c.ScreenResolutionPriority, ElementsAre(2, 1));
    EXPECT_THAT(c.ScreenResolutionName, ElementsAre("HD", "Full HD"));
    // An unknown element and a tag in the wrong case are passed over without an error line.
    EXPECT_TRUE(ErrorLines().empty());
}

// An element that is present overwrites its fields even where it lacks the attribute: LongPressCD
// goes from its start value 1 to 0. Only leaving out the whole element keeps the start value.
TEST_F(InternalConfigTest, AbsentAttributeReadsZero) {
    // Covers an element with no attributes, an attribute with empty text, and an element with just
    // one of its attributes. None of them counts as a failure.
    ASSERT_TRUE(InitWith("<LongPressCD/><DropItem MinStayTime=\"\"/><SceneDark ChangeTime=\"2\"/>"));
    EXPECT_EQ(Cfg().LongPressCD, 0.0f);
    EXPECT_EQ(Cfg().DropItemMinStayTime, 0.0f);
    EXPECT_EQ(Cfg().DropItemStepLength, 0.0f);
    EXPECT_EQ(Cfg().DropItemStepCount, 0);
    // The missing colour channels read 0 instead of the start value 0.5, but alpha stays 1.
    EXPECT_EQ(Cfg().SceneDarkAmbientColor, (OVInternalConfig::Color{0, 0, 0, 1}));
    // Elements the file leaves out keep their reset values.
    EXPECT_EQ(Cfg().ShadowBias, 0.05f);
}

// The value 1 stands in for anything not above zero. A missing attribute reads as 0 and so also
// ends as 1, while 0.001 is kept, which shows that there is no other lower limit.
TEST_F(InternalConfigTest, BackFactorOfZeroOrLessBecomesOne) {
    struct Case {
        const char* attribute;
        float expected;
    };
    for (const Case& c : std::vector<Case>{{"BackFactor=\"0\"", 1.0f},
                                           {"BackFactor=\"-2.5\"", 1.0f},
                                           {"", 1.0f},
                                           {"BackFactor=\"0.001\"", 0.001f},
                                           {"BackFactor=\"3\"", 3.0f}}) {
        ASSERT_TRUE(InitWith(std::string("<Grass ") + c.attribute + "/>")) << c.attribute;
        EXPECT_EQ(Cfg().GrassBackFactor, c.expected) << c.attribute;
    }
}

// The number in a child's tag must match its position among its siblings. The three containers
// differ in where they start counting and in what they do at a mismatch.
TEST_F(InternalConfigTest, NumberedChildrenArePositionChecked) {
    ASSERT_TRUE(InitWith(
        "<RimColor>"
        "<RimColorParam0 Color=\"1\"/><RimColorParam1 Color=\"2\"/><X Color=\"3\"/><RimColorParam3 Color=\"4\"/>"
        "</RimColor>"
        "<Grass><GrassMove0 DistanceRate=\"0.1\"/><GrassMove2 DistanceRate=\"0.2\"/><GrassMove1 "
        "DistanceRate=\"0.3\"/></Grass>"
        "<WindowReleaseDefaultScreenResolution>"
        "<ScreenResolution2 Width=\"800\" Name=\"first\"/><ScreenResolution2 Width=\"1024\" Name=\"second\"/>"
        "<Other/><ScreenResolution4 Width=\"2560\"/>"
        "</WindowReleaseDefaultScreenResolution>"));
    // Reading stops at the first child out of place, but the count covers all children.
    EXPECT_EQ(Cfg().RimColorCount, 4);
    // X stands at position 2, so reading ends there and RimColorParam3 is lost although its own
    // number fits its position.
    EXPECT_THAT(Cfg().RimColorColor, ElementsAre(1.0f, 2.0f));
    // Power is absent from both children that were read, and each still adds a 0, so the parallel
    // lists keep the same length.
    EXPECT_THAT(Cfg().RimColorPower, ElementsAre(0.0f, 0.0f));
    // GrassMove2 stands at position 1, so only the first distance is taken; GrassMove1 after it is
    // not reached.
    EXPECT_THAT(Cfg().GrassMoveDistance, ElementsAre(0.1f));
    // Resolutions count from 1; a child out of place is skipped and reading goes on.
    EXPECT_EQ(Cfg().WindowReleaseDefaultScreenResolutionCount, 4);
    // The first child is at position 1 but numbered 2, so its 800 is skipped. The second is at
    // position 2 and fits, Other at 3 is skipped, and ScreenResolution4 at 4 fits again.
    EXPECT_THAT(Cfg().ScreenResolutionWidth, ElementsAre(1024, 2560));
    EXPECT_THAT(Cfg().ScreenResolutionHeight, ElementsAre(0, 0));
    EXPECT_THAT(Cfg().ScreenResolutionName, ElementsAre("second", ""));
}

// If an XML comment took up a position, RimColorParam1 would stand at 2 instead of 1, reading
// would stop after the first colour, and the count would be 3.
TEST_F(InternalConfigTest, CommentsAreNotChildren) {
    ASSERT_TRUE(
        InitWith("<!-- tuning --><RimColor><RimColorParam0 Color=\"1\"/><!-- second key -->"
                 "<RimColorParam1 Color=\"2\"/></RimColor><Shadow Bias=\"0.3\"/>"));
    EXPECT_EQ(Cfg().RimColorCount, 2);
    EXPECT_THAT(Cfg().RimColorColor, ElementsAre(1.0f, 2.0f));
    EXPECT_EQ(Cfg().ShadowBias, 0.3f);
}

// An empty container is valid input: Init succeeds, the counts are 0 and the lists stay empty.
TEST_F(InternalConfigTest, ContainersWithoutChildrenGiveEmptyLists) {
    ASSERT_TRUE(InitWith("<Grass TotalTime=\"1\"/><RimColor/><WindowReleaseDefaultScreenResolution/><Preload/>"));
    EXPECT_TRUE(Cfg().GrassMoveDistance.empty());
    EXPECT_EQ(Cfg().RimColorCount, 0);
    EXPECT_TRUE(Cfg().RimColorColor.empty());
    EXPECT_EQ(Cfg().WindowReleaseDefaultScreenResolutionCount, 0);
    EXPECT_TRUE(Cfg().ScreenResolutionName.empty());
    EXPECT_TRUE(Cfg().PreloadAssets.empty());
}

// The pairs behave like a map that remembers insertion order. The bundle ui/b.bundle comes first
// with 1 and later with 5, so it keeps its first place and takes the 5. The child without a name
// is dropped, since it has no key.
TEST_F(InternalConfigTest, NamedPairsKeepTheLaterValueAndSkipNamelessChildren) {
    ASSERT_TRUE(
        InitWith("<Preload>"
                 "<a name=\"ui/b.bundle\" loadtype=\"1\"/><x loadtype=\"9\"/><b name=\"ui/a.bundle\" loadtype=\"2\"/>"
                 "<c name=\"ui/b.bundle\" loadtype=\"5\"/>"
                 "</Preload>"
                 "<Persistent><any name=\"p\" count=\"2\"/><other name=\"q\"/></Persistent>"));
    // File order of first appearance, later value.
    EXPECT_THAT(Cfg().PreloadAssets, ElementsAre(Pair("ui/b.bundle", 5), Pair("ui/a.bundle", 2)));
    // A missing count, unlike a missing name, does not drop the entry; it is stored as 0.
    EXPECT_THAT(Cfg().PersistentObject, ElementsAre(Pair("p", 2), Pair("q", 0)));
}

// Numbering starts afresh in each repeated container, so a second RimColorParam0 is in place and
// is appended. The counts are assigned, not added up: RimColorCount is 1 from the last element
// while the colour list holds 3 entries.
TEST_F(InternalConfigTest, RepeatedElementsOverwriteScalarsAndGrowLists) {
    ASSERT_TRUE(InitWith(
        "<Shadow Bias=\"0.1\"/>"
        "<RimColor><RimColorParam0 Color=\"1\"/><RimColorParam1 Color=\"2\"/></RimColor>"
        "<Grass><GrassMove0 DistanceRate=\"0.5\"/></Grass>"
        "<Shadow Bias=\"0.2\"/>"
        "<RimColor><RimColorParam0 Color=\"3\"/></RimColor>"
        "<Grass><GrassMove0 DistanceRate=\"0.7\"/></Grass>"
        "<WindowReleaseDefaultScreenResolution><ScreenResolution1 Width=\"1\"/></WindowReleaseDefaultScreenResolution>"
        "<WindowReleaseDefaultScreenResolution><ScreenResolution1 "
        "Width=\"2\"/></WindowReleaseDefaultScreenResolution>"));
    EXPECT_EQ(Cfg().ShadowBias, 0.2f);
    EXPECT_EQ(Cfg().RimColorCount, 1);
    EXPECT_THAT(Cfg().RimColorColor, ElementsAre(1.0f, 2.0f, 3.0f));
    EXPECT_THAT(Cfg().GrassMoveDistance, ElementsAre(0.5f, 0.7f));
    EXPECT_EQ(Cfg().WindowReleaseDefaultScreenResolutionCount, 1);
    EXPECT_THAT(Cfg().ScreenResolutionWidth, ElementsAre(1, 2));
}

// Init clears the lists before reading, so the second file gives 0.9 alone and not 0.5 followed by
// 0.9.
TEST_F(InternalConfigTest, SecondInitStartsAgainFromTheDefaults) {
    ASSERT_TRUE(
        InitWith("<Shadow Bias=\"0.3\"/><Preload><a name=\"x\" loadtype=\"1\"/></Preload>"
                 "<Grass><GrassMove0 DistanceRate=\"0.5\"/></Grass><CameraLimit MaxPitch=\"45\"/>"));
    ASSERT_TRUE(InitWith("<Grass><GrassMove0 DistanceRate=\"0.9\"/></Grass>"));
    EXPECT_EQ(Cfg().ShadowBias, 0.05f);
    EXPECT_TRUE(Cfg().PreloadAssets.empty());
    EXPECT_THAT(Cfg().GrassMoveDistance, ElementsAre(0.9f));
    // Values without a start value are only ever set by the file.
    EXPECT_EQ(Cfg().CameraMaxPitch, 45.0f);
}

// A bad value costs only itself. What takes its place depends on the kind: a scalar with a start
// value keeps that, a numbered list gets a 0, and a named pair is left out.
TEST_F(InternalConfigTest, AValueThatIsNotANumberKeepsItsDefaultAndTheRestIsRead) {
    ASSERT_TRUE(
        InitWith("<LongPressCD Time=\"fast\"/>"
                 "<DropItem MinStayTime=\"1,5\" StepCount=\"3.5\"/>"
                 "<Volume Player=\"loud\" Boss=\"50\"/>"
                 "<Grass BackFactor=\"x\"><GrassMove0 DistanceRate=\"0.1\"/><GrassMove1 DistanceRate=\"?\"/>"
                 "<GrassMove2 DistanceRate=\"0.3\"/></Grass>"
                 "<Preload><a name=\"bad\" loadtype=\"one\"/><b name=\"good\" loadtype=\" 2 \"/></Preload>"
                 "<Shadow Bias=\"0.25\"/>"));
    EXPECT_EQ(Cfg().LongPressCD, 1.0f);
    EXPECT_EQ(Cfg().DropItemMinStayTime, 15.0f);  // the comma groups digits in the invariant culture
    // The 3 is the start value and not 3.5 cut short: the text is refused as an integer, as the
    // second error line below confirms.
    EXPECT_EQ(Cfg().DropItemStepCount, 3);
    EXPECT_EQ(Cfg().PlayerSoundVolume, 0.0f);
    EXPECT_EQ(Cfg().BossSoundVolume, 0.5f);
    EXPECT_EQ(Cfg().GrassBackFactor, 1.0f);
    // A bad list entry holds its place as 0, so the curve keeps its positions.
    EXPECT_THAT(Cfg().GrassMoveDistance, ElementsAre(0.1f, 0.0f, 0.3f));
    // The entry with an unreadable number is dropped whole. White space around a number is
    // allowed, so " 2 " gives 2.
    EXPECT_THAT(Cfg().PreloadAssets, ElementsAre(Pair("good", 2)));
    EXPECT_EQ(Cfg().ShadowBias, 0.25f);

    // One line is logged for each refused value, in file order. The text "1,5" is not among them
    // because it was read as 15.
    const std::vector<std::string> errors = ErrorLines();
    // Stops the test here if a line is missing, since the checks below index into the list.
    ASSERT_EQ(errors.size(), 6u);
    EXPECT_THAT(errors[0], HasSubstr("OVInternalConfig value LongPressCD.Time is not a number: \"fast\""));
    EXPECT_THAT(errors[1], HasSubstr("DropItem.StepCount"));
    EXPECT_THAT(errors[2], HasSubstr("Volume.Player"));
    EXPECT_THAT(errors[3], HasSubstr("Grass.BackFactor"));
    // For a child, the message gives the path from the container down, so the bad entry can be
    // found in the file.
    EXPECT_THAT(errors[4], HasSubstr("Grass/GrassMove1.DistanceRate"));
    // For a named pair, the path uses the name attribute "bad" and not the tag a.
    EXPECT_THAT(errors[5], HasSubstr("Preload/bad.loadtype"));
}

// Both files are usable and differ only in Bias, so the value tells which one was read: 0.2 means
// the copy under autoupdate goes before the plain one.
TEST_F(InternalConfigTest, FileIsResolvedThroughTheOverrideOrder) {
    UseBridge(RP::Android);
    m_Tree.WriteFile(OVInternalConfig::InternalCfgFile, "<internal><Shadow Bias=\"0.1\"/></internal>");
    m_Tree.WriteFile(std::string("autoupdate/") + OVInternalConfig::InternalCfgFile,
                     "<internal><Shadow Bias=\"0.2\"/></internal>");
    ASSERT_TRUE(Cfg().Init());
    EXPECT_EQ(Cfg().ShadowBias, 0.2f);
}

}  // namespace
