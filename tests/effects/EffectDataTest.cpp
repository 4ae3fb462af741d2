// Effect configuration records: the binary layout read from hand-made bytes and written back,
// the XML reader's spellings and rules, the table loads and their failures, the writer, and
// the record helpers (sounds, low-quality paths).

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <map>
#include <pugixml.hpp>
#include <set>

#include "effects/OVEffectData.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Random.h"
#include "engine/io/BinaryReader.h"
#include "engine/io/BinaryWriter.h"
#include "tests/effects/EffectFixtures.h"
#include "tests/support/ScriptTree.h"

namespace {

using namespace effecttest;
using T = OVEffectTypes;

// One manager serves every test in the process, so a test must load its own table before it relies
// on the contents.
OVEffectManager& M() { return OVEffectManager::Instance(); }

class EffectFiles : public ::testing::Test {
protected:
    // Returns the full path, so the result can go straight into a load or save call. Init takes no
    // path and finds oveffect.data and oveffect.cfg in this same folder.
    std::string Put(const std::string& name, const std::string& content) const {
        tree.Write("gameconfig/" + name, content);
        return tree.dir.Join("gameconfig/" + name);
    }
    ovtest::ScriptTree tree;
};

// ---------------------------------------------------------------- binary layout

TEST_F(EffectFiles, HandMadeRecordReadsIntoEveryField) {
    // The five flag bytes are, in order, StopByCaster, StopByTarget, StopOnDead, ForceToPlay and
    // FollowActorHide. The null pointer writes a record without a shake block.
    const Bytes file = File({Record(7, 0, {1, 0, 2, 0, 1}, nullptr, {SubRecord(2, "effect/fire.bundle")})});
    ASSERT_TRUE(M().LoadFromData(Put("oveffect.data", file.Text())));
    ASSERT_EQ(M().GetEffectDataMapCount(), 1);
    const OVEffectData* d = M().GetEffectData(7);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Life, 0);
    EXPECT_TRUE(d->StopByCaster);
    EXPECT_FALSE(d->StopByTarget);
    EXPECT_TRUE(d->StopOnDead);  // 2 reads as true
    EXPECT_FALSE(d->ForceToPlay);
    EXPECT_TRUE(d->FollowActorHide);
    EXPECT_EQ(d->CameraShakeData, nullptr);
    // The binary reader asks only the record's own Life: a sub-effect of Life 2 leaves it looping.
    EXPECT_TRUE(d->IsLoop);
    ASSERT_EQ(d->SubEffectDatas.size(), 1u);
    const OVSubEffectData& s = *d->SubEffectDatas[0];
    EXPECT_EQ(s.Type, T::EffectInstanceType_Trace);
    EXPECT_EQ(s.CasterBindType, T::BindType_Head);
    EXPECT_EQ(s.TargetBindType, T::BindType_Body);
    // The caster name is empty and the target name is not, so swapping the two strings in the
    // reader would be caught.
    EXPECT_EQ(s.CasterBindName, "");
    EXPECT_EQ(s.TargetBindName, "hp");
    EXPECT_EQ(s.InstanceTraceType, T::TraceType_Line);
    EXPECT_EQ(s.FollowDirection, T::FollowDirectionType_Always);
    EXPECT_EQ(s.Life, 2);
    EXPECT_EQ(s.Path, "effect/fire.bundle");
    EXPECT_TRUE(s.HasLowEffect);
    EXPECT_EQ(s.Sound, "x y");
    EXPECT_EQ(s.Scale, 1.5f);
    EXPECT_EQ(s.StartDelay, 0.25f);
    EXPECT_FALSE(s.FollowTargetPos);
    EXPECT_EQ(s.TraceSpeed, 3);
    EXPECT_EQ(s.AddColor, (OVEffectColor{0.5f, 0, 1, 1}));  // alpha is not stored: 1
    EXPECT_EQ(s.AddColorLife, 0.2f);
    EXPECT_EQ(s.AddColorTimeToTop, 0.1f);
    EXPECT_EQ(s.UseFrequency, EUseFrequency::High);
    EXPECT_EQ(s.AttachedObject, "");
    EXPECT_TRUE(s.NeedAttachBone);
    EXPECT_EQ(s.AnimationTime, 1);
    EXPECT_FALSE(s.FollowActorAnimation);
    EXPECT_TRUE(s.NeedLight);
    // The low variant is derived from Path when asked for. The file stores only the flag.
    EXPECT_EQ(s.GetLowEffectPaht(), "effect/fire_low.bundle");
}

TEST(EffectRecordBytes, SubEffectIsFiftyNineFixedBytesAndShakeBlockFortyOne) {
    // Five length bytes, and "hp" and "x y" add their own.
    EXPECT_EQ(SubRecord(0, "").b.size(), 59u + 5u + 2u + 3u);
    // A filled block and a default one both take 41 bytes, so the block has no part of variable
    // length.
    EXPECT_EQ(Shake().b.size(), 41u);
    OVSubEffectData sub;
    engine::BinaryWriter w;
    ASSERT_TRUE(sub.Save(&w));
    // A default record holds five empty strings: the two bind names, Path, Sound and
    // AttachedObject. Each still costs its length byte, so the size is 64. Adding or resizing a
    // stored field changes this number and the file format with it.
    EXPECT_EQ(w.Bytes().size(), 59u + 5u);
    OVCameraShakeData shake;
    engine::BinaryWriter ws;
    ASSERT_TRUE(shake.Save(&ws));
    EXPECT_EQ(ws.Bytes().size(), 41u);
}

TEST(EffectRecordBytes, EnumerationsAreBytesReadBackUnchecked) {
    Bytes sub = SubRecord(0, "");
    sub.b[0] = 200;  // Type
    sub.b[2] = 255;  // TargetBindType
    engine::BinaryReader r(sub.b);
    OVSubEffectData s;
    // Load accepts numbers that no enumerator has, so code that switches on these fields has to
    // cope with them.
    ASSERT_TRUE(s.Load(&r));
    EXPECT_EQ(static_cast<int>(s.Type), 200);
    EXPECT_EQ(static_cast<int>(s.TargetBindType), 255);
    // Written back as their low byte.
    engine::BinaryWriter w;
    ASSERT_TRUE(s.Save(&w));
    EXPECT_EQ(w.Bytes()[0], 200);
    EXPECT_EQ(w.Bytes()[2], 255);
}

TEST_F(EffectFiles, ShakeBlockSitsBetweenTheFlagAndTheCount) {
    const Bytes shake = Shake();
    // The second record has no shake block. It can only be read correctly if the first one's block
    // consumed exactly its 41 bytes.
    const Bytes file = File({Record(3, 2.5f, {0, 0, 0, 1, 0}, &shake, {}), Record(4, 0, {0, 0, 0, 0, 0}, nullptr, {})});
    ASSERT_TRUE(M().LoadFromData(Put("oveffect.data", file.Text())));
    const OVEffectData* d = M().GetEffectData(3);
    ASSERT_NE(d, nullptr);
    // Life 2.5 is above 0, so record 3 does not loop, while record 4 with Life 0 does.
    EXPECT_FALSE(d->IsLoop);
    EXPECT_TRUE(d->ForceToPlay);
    ASSERT_NE(d->CameraShakeData, nullptr);
    const OVCameraShakeData& s = *d->CameraShakeData;
    EXPECT_EQ(s.Type, T::CameraShakeType_Horizontal);
    EXPECT_EQ(s.Life, 1.5f);
    EXPECT_EQ(s.StartDelay, 0.2f);
    EXPECT_EQ(s.MaxRange, 10.f);
    EXPECT_EQ(s.MinRange, 2.f);
    EXPECT_EQ(s.MaxAmplitude, 0.3f);
    EXPECT_EQ(s.MinAmplitude, 0.1f);
    EXPECT_EQ(s.Frequency, 8.f);
    EXPECT_TRUE(d->SubEffectDatas.empty());
    // Type and path come from the sub-effects. With none, the answers are 0 and an empty text, so
    // neither tells an empty record apart on its own.
    EXPECT_EQ(M().GetEffectType(3), 0);
    EXPECT_EQ(M().GetEffectPath(3), "");
    ASSERT_NE(M().GetEffectData(4), nullptr);
    EXPECT_TRUE(M().GetEffectData(4)->IsLoop);
}

TEST_F(EffectFiles, TheWriterProducesTheHandMadeBytes) {
    const Bytes shake = Shake();
    // Covers a record with a shake block and two sub-effects beside one with neither, and a
    // negative id, which is as valid as any other.
    const Bytes file = File({Record(9, 1, {0, 1, 0, 1, 0}, &shake, {SubRecord(0, "a.bundle"), SubRecord(4, "b")}),
                             Record(-5, 0, {1, 1, 1, 1, 1}, nullptr, {})});
    ASSERT_TRUE(M().LoadFromData(Put("oveffect.data", file.Text())));
    const std::string out = tree.dir.Join("gameconfig/out.data");
    ASSERT_TRUE(M().SaveToData(out));
    // Compared byte for byte, so the order of fields, the length bytes and the order of records
    // all have to match.
    EXPECT_EQ(tree.dir.ReadFile("gameconfig/out.data"), file.Text());
    // Load order is kept: -5 after 9.
    EXPECT_EQ(M().GetEffectIDByIndex(0), 9);
    EXPECT_EQ(M().GetEffectIDByIndex(1), -5);
}

TEST_F(EffectFiles, EveryCutOfAValidFileFailsAndLeavesTheTableEmpty) {
    const Bytes shake = Shake();
    const Bytes file = File({Record(1, 0, {0, 0, 0, 0, 0}, nullptr, {SubRecord(1, "p.bundle")}),
                             Record(2, 1, {0, 0, 0, 0, 0}, &shake, {SubRecord(0, "q.bundle")})});
    const std::string full = Put("full.data", file.Text());
    ASSERT_TRUE(M().LoadFromData(full));
    ASSERT_EQ(M().GetEffectDataMapCount(), 2);
    // Tries every shorter length, from the empty file to one byte missing. Some cuts fall after
    // the first record is complete, and that record must not survive either.
    for (std::size_t n = 0; n < file.b.size(); ++n) {
        const std::string path = Put("cut.data", file.Text().substr(0, n));
        // The full file is loaded again each round, so the count of 0 shows that the failed load
        // cleared two records and did not just find an empty table.
        ASSERT_TRUE(M().LoadFromData(full));
        EXPECT_FALSE(M().LoadFromData(path)) << n;
        EXPECT_EQ(M().GetEffectDataMapCount(), 0) << n;
    }
}

TEST_F(EffectFiles, CountsIdsAndTailsOfTheFile) {
    struct Case {
        const char* what;
        Bytes bytes;
        bool ok;
        int count;
    };
    const Bytes one = Record(1, 0, {0, 0, 0, 0, 0}, nullptr, {});
    Bytes huge;
    // The one record present is valid, so the load fails only because the declared count cannot be
    // met.
    huge.I32(0x7FFFFFFF).Append(one);  // a declared count far beyond the bytes
    Bytes negative;
    // A negative count reads as no records and is a success, although bytes follow it.
    negative.I32(-3).Append(one);
    // Reading ends with the declared count, so these seven extra bytes are never looked at.
    Bytes tail = File({one});
    tail.U8({1, 2, 3, 4, 5, 6, 7});
    // The index set below is 32: 19 bytes for the count, id, Life, five flags, shake flag and
    // sub-effect count, then 13 into the sub-effect. The byte claims 127 characters, but only 55
    // bytes follow it.
    Bytes longString = File({Record(1, 0, {0, 0, 0, 0, 0}, nullptr, {SubRecord(0, "")})});
    // The Path length byte (after 3 + 1 + 3 + 2 + 4 bytes of the sub-effect) claims more than there is.
    longString.b[4 + 4 + 4 + 5 + 1 + 1 + 3 + 1 + 3 + 2 + 4] = 0x7F;
    Bytes sixByteLength = File({Record(1, 0, {0, 0, 0, 0, 0}, nullptr, {})});
    // The last byte of a record without sub-effects is their count, so setting it to 1 announces
    // one more.
    sixByteLength.b.back() = 1;  // one sub-effect whose first string length never ends
    // Three enumeration bytes, then a length in groups of seven bits, where a set high bit means
    // another byte follows. Five bytes are enough for 32 bits, so a sixth is refused.
    sixByteLength.U8({0, 0, 0, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01});
    // The cases run in order on the same manager. The string case follows one that leaves a record
    // behind, so its count of 0 also proves the clearing.
    for (const Case& c : {
             Case{"empty file", {}, false, 0},
             Case{"zero records", File({}), true, 0},
             Case{"negative count", negative, true, 0},
             Case{"huge count", huge, false, 0},
             Case{"repeated id", File({one, one}), false, 0},
             Case{"bytes after the last record", tail, true, 1},
             Case{"string past the end", longString, false, 0},
             Case{"length of six bytes", sixByteLength, false, 0},
         }) {
        EXPECT_EQ(M().LoadFromData(Put("oveffect.data", c.bytes.Text())), c.ok) << c.what;
        EXPECT_EQ(M().GetEffectDataMapCount(), c.count) << c.what;
    }
    EXPECT_FALSE(M().LoadFromData(tree.dir.Join("gameconfig/missing.data")));
}

// ---------------------------------------------------------------- XML

OVSubEffectData Sub(const std::string& children) {
    // Wraps the given elements in one Instance node and reads it as a sub-effect. The checks are
    // EXPECT because gtest's ASSERT cannot be used in a function that returns a value.
    pugi::xml_document doc;
    EXPECT_TRUE(doc.load_string(("<Instance>" + children + "</Instance>").c_str()));
    OVSubEffectData s;
    EXPECT_TRUE(s.Load(doc.document_element()));
    return s;
}

TEST(EffectXml, BindTypeWordsAndNames) {
    struct Case {
        const char* text;
        int caster;
        int target;
    };
    // Caster and target do not accept the same spellings: "lefthand" works only for the caster and
    // "leftHand" only for the target. Unknown or empty words fall to 7, the value "BindingConfig"
    // gives, so a misspelt word does not fail the load.
    for (const Case& c : {
             Case{"Body", 0, 0},     Case{"body", 0, 0},      Case{"Head", 1, 1},     Case{"foot", 2, 2},
             Case{"LeftHand", 3, 3}, Case{"RightHand", 4, 4}, Case{"lefthand", 3, 7}, Case{"righthand", 4, 7},
             Case{"leftHand", 7, 3}, Case{"rightHand", 7, 4}, Case{"weapon", 5, 5},   Case{"WeaponL", 6, 6},
             Case{"weaponl", 6, 6},  Case{"hitpoint", 8, 8},  Case{"HitPoint", 8, 8}, Case{"BindingConfig", 7, 7},
             Case{"muzzle", 7, 7},   Case{"", 7, 7},          Case{"HEAD", 7, 7},
         }) {
        const std::string t = c.text;
        const OVSubEffectData s =
            Sub("<CasterBindType>" + t + "</CasterBindType><TargetBindType>" + t + "</TargetBindType>");
        EXPECT_EQ(static_cast<int>(s.CasterBindType), c.caster) << t;
        EXPECT_EQ(static_cast<int>(s.TargetBindType), c.target) << t;
        // The text is kept as written even when the word is a known one, so the name is never
        // empty just because the type was recognised.
        EXPECT_EQ(s.CasterBindName, t);
        EXPECT_EQ(s.TargetBindName, t);
    }
}

TEST(EffectXml, WordFieldsKeepTheirValueForUnknownWords) {
    struct Case {
        const char* xml;
        int type, trace, frequency;
    };
    // Elements apply in document order. A known word replaces the value so far and an unknown one
    // leaves it: BindToCamera followed by "nothing" stays 4. Bind types behave differently, since
    // an unknown word there sets 7.
    for (const Case& c : {
             Case{"", 0, 0, 0},
             Case{"<Type>follow</Type><TraceType>bezier</TraceType><UseFrequency>high</UseFrequency>", 1, 2, 3},
             Case{"<Type>UIStand</Type><TraceType>Line</TraceType><UseFrequency>Normal</UseFrequency>", 5, 0, 2},
             Case{"<Type>spacelink</Type><UseFrequency>low</UseFrequency>", 3, 0, 1},
             Case{"<Type>BindToCamera</Type><Type>nothing</Type>", 4, 0, 0},
             // No word sets Parabola; Default is no word either.
             Case{"<TraceType>Bezier</TraceType><TraceType>Parabola</TraceType><TraceType>parabola</TraceType>", 0, 2,
                  0},
             Case{"<UseFrequency>High</UseFrequency><UseFrequency>Default</UseFrequency>", 0, 0, 3},
             Case{"<Type>Stand</Type><Type>Trace</Type><Type>STAND</Type>", 2, 0, 0},
         }) {
        const OVSubEffectData s = Sub(c.xml);
        EXPECT_EQ(static_cast<int>(s.Type), c.type) << c.xml;
        EXPECT_EQ(static_cast<int>(s.InstanceTraceType), c.trace) << c.xml;
        EXPECT_EQ(static_cast<int>(s.UseFrequency), c.frequency) << c.xml;
    }
}

TEST(EffectXml, AddColorNeedsExactlyThreePartsEachOver255) {
    struct Case {
        const char* text;
        OVEffectColor color;
    };
    // Equals the colour of a fresh record, so these cases show that a refused text changes no
    // channel. "255 x 0" does not even keep its valid first part.
    const OVEffectColor black{0, 0, 0, 1};
    // The text is split at every single space, and each part is divided by 255: 25.5 becomes 0.1.
    // Without spaces, "255,128,0" is a single part and is refused.
    for (const Case& c : {
             Case{"255 128 0", {1, 128 / 255.0f, 0, 1}},
             Case{"51 102 25.5", {0.2f, 0.4f, 0.1f, 1}},
             Case{"255 128", black},
             Case{"255 128 0 9", black},
             Case{"255  128 0", black},  // two spaces: four parts
             Case{"255,128,0", black},
             Case{"255 x 0", black},  // a malformed part leaves the colour
             Case{"", black},
         }) {
        EXPECT_EQ(Sub(std::string("<AddColor>") + c.text + "</AddColor>").AddColor, c.color) << c.text;
    }
    // Checked against a written-out number as well, so the test does not only repeat the division
    // it is testing.
    EXPECT_NEAR(Sub("<AddColor>255 128 0</AddColor>").AddColor.g, 0.50196f, 1e-5f);
}

TEST(EffectXml, NumbersFlagsAndTextsOfASubEffect) {
    const OVSubEffectData s = Sub(
        "<Life>2.5</Life><Life>x</Life><Scale>1,000.5</Scale><StartDelay> 0.5 </StartDelay>"
        "<FollowDirection>3</FollowDirection><FollowTargetPos>-1</FollowTargetPos><NeedAttachBone>0</NeedAttachBone>"
        "<HasLow>2</HasLow><FollowActorAnimation>1</FollowActorAnimation><NeedLight>abc</NeedLight>"
        "<Path></Path><Sound>a b</Sound><AttachedObject>att.bundle</AttachedObject><AnimationTime>0</AnimationTime>"
        "<TraceTime>1e1</TraceTime><TraceSpeed>4</TraceSpeed><DisappearDistance>0.25</DisappearDistance>"
        "<AddColorLife>0.3</AddColorLife><AddColorTimeToTop>0.1</AddColorTimeToTop><Unknown>7</Unknown>");
    EXPECT_EQ(s.Life, 2.5f);  // the malformed later one leaves it
    // A comma is accepted as a thousands separator, so "1,000.5" is 1000.5 and not 1.
    EXPECT_EQ(s.Scale, 1000.5f);
    // Blanks around a number are ignored.
    EXPECT_EQ(s.StartDelay, 0.5f);
    // The direction is given as a number, while Type, TraceType and UseFrequency are given as
    // words.
    EXPECT_EQ(s.FollowDirection, T::FollowDirectionType_Upper);
    EXPECT_TRUE(s.FollowTargetPos);  // "not 0"
    EXPECT_FALSE(s.NeedAttachBone);
    EXPECT_TRUE(s.HasLowEffect);
    EXPECT_TRUE(s.FollowActorAnimation);
    // A text that is no number leaves the flag off. It does not count as "not 0".
    EXPECT_FALSE(s.NeedLight);
    EXPECT_EQ(s.Path, "");
    EXPECT_EQ(s.Sound, "a b");
    EXPECT_EQ(s.AttachedObject, "att.bundle");
    EXPECT_EQ(s.AnimationTime, 0);
    // Exponents are understood: "1e1" is 10.
    EXPECT_EQ(s.TraceTime, 10);
    EXPECT_EQ(s.TraceSpeed, 4);
    EXPECT_EQ(s.DisappearDistance, 0.25f);
    EXPECT_EQ(s.AddColorLife, 0.3f);
    EXPECT_EQ(s.AddColorTimeToTop, 0.1f);
}

TEST_F(EffectFiles, XmlRecordsTheirFlagsLoopsAndFirstIdWins) {
    const std::string xml = R"(<?xml version="1.0" encoding="utf-8"?>
<Whatever>
  <Comment>ignored</Comment>
  <Effect><ID>1</ID><Life>0</Life><Instance><Life>2</Life></Instance></Effect>
  <Effect><ID>2</ID><stopbycaster>1</stopbycaster><StopByTarget>-1</StopByTarget><StopOnDead>2</StopOnDead>
    <forcetoplay>1</forcetoplay><FollowActorHide>0</FollowActorHide><Instance><Path>a.bundle</Path></Instance>
    <Instance><Path>b.bundle</Path></Instance>
    <CameraShake><Type>vertical</Type><Life>1</Life></CameraShake>
    <CameraShake><Type>Normal</Type><StartDelay>0.5</StartDelay><Frequency>x</Frequency></CameraShake></Effect>
  <Effect><ID>1</ID><Life>9</Life></Effect>
  <Effect><ID>3</ID><Life>1.5</Life><Life>0</Life></Effect>
  <Effect><ID>4</ID></Effect>
  <Effect><ID>bad</ID></Effect>
</Whatever>)";
    // The root may have any name, and children other than Effect are skipped. Of the six records,
    // the second one with id 1 is dropped. The binary reader instead fails the whole file on a
    // repeated id.
    ASSERT_TRUE(M().LoadFromXml(Put("oveffect.cfg", xml)));
    ASSERT_EQ(M().GetEffectDataMapCount(), 5);  // 1, 2, 3, 4 and the record left at id 0
    const OVEffectData* one = M().GetEffectData(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->Life, 0);    // the first record of id 1 won
    EXPECT_FALSE(one->IsLoop);  // the sub-effect's Life > 0 counts in this reader
    const OVEffectData* two = M().GetEffectData(2);
    ASSERT_NE(two, nullptr);
    EXPECT_TRUE(two->StopByCaster);
    // Record flags and sub-effect flags follow different rules: -1 is false here, but true for a
    // sub-effect's FollowTargetPos.
    EXPECT_FALSE(two->StopByTarget);  // "greater than 0"
    EXPECT_TRUE(two->StopOnDead);
    EXPECT_TRUE(two->ForceToPlay);
    EXPECT_FALSE(two->FollowActorHide);
    EXPECT_TRUE(two->IsLoop);
    ASSERT_EQ(two->SubEffectDatas.size(), 2u);
    EXPECT_EQ(two->SubEffectDatas[1]->Path, "b.bundle");
    ASSERT_NE(two->CameraShakeData, nullptr);
    EXPECT_EQ(two->CameraShakeData->Type, T::CameraShakeType_Normal);  // the later block replaced the first
    // The second block starts from defaults and is not merged into the first, whose Life of 1 is
    // gone.
    EXPECT_EQ(two->CameraShakeData->Life, 0);
    EXPECT_EQ(two->CameraShakeData->StartDelay, 0.5f);
    // With several sub-effects, the path reported for the record is the first one's.
    EXPECT_EQ(M().GetEffectPath(2), "a.bundle");
    const OVEffectData* three = M().GetEffectData(3);
    ASSERT_NE(three, nullptr);
    EXPECT_EQ(three->Life, 0);    // the later element wins...
    EXPECT_FALSE(three->IsLoop);  // ...but a Life > 0 once seen ends the loop
    EXPECT_TRUE(M().GetEffectData(4)->IsLoop);
    // The malformed ID does not drop the record. It keeps the default id 0 and can be found under
    // it.
    EXPECT_NE(M().GetEffectData(0), nullptr);
    EXPECT_EQ(M().GetEffectIDByIndex(0), 1);
    EXPECT_EQ(M().GetEffectIDByIndex(4), 0);
    // An index out of range also gives 0, the same answer as the real record at index 4. Compare
    // the index with the count to tell them apart.
    for (int bad : {-1, 5, 1000}) EXPECT_EQ(M().GetEffectIDByIndex(bad), 0) << bad;
}

TEST_F(EffectFiles, XmlAndBinaryReadersDifferOnlyInTheLoopRule) {
    ASSERT_TRUE(M().LoadFromXml(Put("oveffect.cfg",
                                    "<r><Effect><ID>5</ID><Life>0</Life><Instance><Life>2</Life>"
                                    "<AddColor>255 128 0</AddColor><Sound>s</Sound></Instance></Effect></r>")));
    // The sub-effect's Life of 2 ends the loop in the XML reader, even though the record's own
    // Life is 0.
    EXPECT_FALSE(M().GetEffectData(5)->IsLoop);
    const std::string data = tree.dir.Join("gameconfig/compiled.data");
    ASSERT_TRUE(M().SaveToData(data));
    // The loop state is not in the binary file but worked out again on loading. Compiling this
    // record therefore turns IsLoop from false to true while its other values stay the same.
    ASSERT_TRUE(M().LoadFromData(data));
    const OVEffectData* d = M().GetEffectData(5);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->IsLoop);
    EXPECT_EQ(d->SubEffectDatas[0]->Life, 2);
    EXPECT_NEAR(d->SubEffectDatas[0]->AddColor.g, 0.50196f, 1e-5f);
    EXPECT_EQ(d->SubEffectDatas[0]->Sound, "s");
}

TEST_F(EffectFiles, XmlFailuresLeaveAnEmptyTable) {
    // A good table is loaded before the empty path and again before the missing file, so each
    // count of 0 shows that the failure cleared it.
    ASSERT_TRUE(M().LoadFromXml(Put("good.cfg", "<r><Effect><ID>1</ID></Effect></r>")));
    EXPECT_FALSE(M().LoadFromXml(""));
    EXPECT_EQ(M().GetEffectDataMapCount(), 0);
    ASSERT_TRUE(M().LoadFromXml(tree.dir.Join("gameconfig/good.cfg")));
    EXPECT_FALSE(M().LoadFromXml(tree.dir.Join("gameconfig/none.cfg")));
    EXPECT_EQ(M().GetEffectDataMapCount(), 0);
    EXPECT_FALSE(M().LoadFromXml(Put("broken.cfg", "<r><Effect>")));
    EXPECT_EQ(M().GetEffectDataMapCount(), 0);
    // A well-formed document without effects is a success, unlike a missing or broken one. The
    // file none.cfg exists only from this line on.
    EXPECT_TRUE(M().LoadFromXml(Put("none.cfg", "<r/>")));
}

// ---------------------------------------------------------------- Init and the writer

TEST_F(EffectFiles, InitFallsBackToXmlWithTheTableEmptied) {
    // Visibility starts off and is turned on by Init.
    EXPECT_FALSE(M().IsVisible);
    // A first record that reads, then a file that ends inside the second.
    const Bytes file = File({Record(10, 0, {0, 0, 0, 0, 0}, nullptr, {}), Record(11, 0, {0, 0, 0, 0, 0}, nullptr, {})});
    // Each record here takes 15 bytes, so the file has 4 + 15 + 15 = 34. Cut to 31, it holds
    // record 10 whole and 12 bytes of record 11.
    Put("oveffect.data", file.Text().substr(0, file.b.size() - 3));
    Put("oveffect.cfg", "<cfg><Effect><ID>20</ID></Effect></cfg>");
    EXPECT_TRUE(M().Init());
    EXPECT_TRUE(M().IsVisible);
    ASSERT_EQ(M().GetEffectDataMapCount(), 1);
    EXPECT_EQ(M().GetEffectIDByIndex(0), 20);
    // Record 10 was read before the binary load failed. It must not end up mixed in with the XML
    // records.
    EXPECT_EQ(M().GetEffectData(10), nullptr);
    // A good binary file is taken without the XML one.
    Put("oveffect.data", file.Text());
    // Init can be called again and replaces the table: records 10 and 11 are in, and 20 is gone.
    EXPECT_TRUE(M().Init());
    EXPECT_EQ(M().GetEffectDataMapCount(), 2);
}

TEST_F(EffectFiles, InitWithNeitherFileLeavesNoRecords) {
    EXPECT_FALSE(M().Init());
    // Init turns visibility on even when it returns false, so callers must use its result to learn
    // whether there are records.
    EXPECT_TRUE(M().IsVisible);
    EXPECT_EQ(M().GetEffectDataMapCount(), 0);
    // Playing an unknown id gives -1, so the manager can still be called after a failed Init.
    EXPECT_EQ(M().PlayEffect(1, 0, 0), -1);
}

TEST_F(EffectFiles, SaveToDataReplacesALongerOldFile) {
    // The old file is far longer than the new one, so a save that wrote over it in place would
    // leave old bytes at the end.
    const std::string out = Put("oveffect.data", std::string(5000, '\x7f'));
    ASSERT_TRUE(M().LoadFromXml(Put("oveffect.cfg", "<r><Effect><ID>1</ID></Effect></r>")));
    ASSERT_TRUE(M().SaveToData(out));
    const Bytes expected = File({Record(1, 0, {0, 0, 0, 0, 0}, nullptr, {})});
    // The whole file is 19 bytes: the count of 4 and one record of 15.
    EXPECT_EQ(tree.dir.ReadFile("gameconfig/oveffect.data"), expected.Text());
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
    // The save does not create missing folders. It reports failure instead.
    EXPECT_FALSE(M().SaveToData(tree.dir.Join("no/such/folder/x.data")));
}

// While it lives, files of this process cannot grow beyond `bytes`: a write past it fails (EFBIG)
// as on a full disk, instead of raising SIGXFSZ.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &m_Old);
        m_OldHandler = std::signal(SIGXFSZ, SIG_IGN);
        // Starts from the old limits and lowers only the soft one. The hard limit stays, because
        // an ordinary process could not raise it again in the destructor.
        rlimit limit = m_Old;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        // The limit goes back before the signal handler. In the other order, a write in between
        // could still raise SIGXFSZ with its default action, which ends the process.
        setrlimit(RLIMIT_FSIZE, &m_Old);
        std::signal(SIGXFSZ, m_OldHandler);
    }
    // A copy would restore the limit a second time, possibly while the first object still relies
    // on it.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_Old{};
    void (*m_OldHandler)(int) = nullptr;
};

TEST_F(EffectFiles, ASaveThatFailsPartWayLeavesTheOldFileAsItWas) {
    const std::string old(300, '\x42');
    const std::string out = Put("oveffect.data", old);
    std::string xml = "<r>";
    for (int id = 1; id <= 40; ++id)
        xml += "<Effect><ID>" + std::to_string(id) + "</ID><Instance><Path>effect/p.bundle</Path></Instance></Effect>";
    ASSERT_TRUE(M().LoadFromXml(Put("oveffect.cfg", xml + "</r>")));
    {
        // Set only after both input files are written, and ended with this block so that the later
        // save has room. Two records reach byte 192 and the third would end at 286, so the failure
        // comes part way through the table.
        const FileSizeLimit limit(256);  // the table takes some 3000 bytes
        EXPECT_FALSE(M().SaveToData(out));
    }
    // The old content must be complete, so a failed save may neither truncate the target nor write
    // into it.
    EXPECT_EQ(tree.dir.ReadFile("gameconfig/oveffect.data"), old);
    EXPECT_FALSE(std::filesystem::exists(out + ".tmp"));
    // With room again the same save replaces it.
    ASSERT_TRUE(M().SaveToData(out));
    ASSERT_TRUE(M().LoadFromData(out));
    EXPECT_EQ(M().GetEffectDataMapCount(), 40);
}

TEST_F(EffectFiles, ARecordOfMoreThan255SubEffectsIsRefusedAndTheFileKept) {
    std::string xml = "<r><Effect><ID>1</ID></Effect><Effect><ID>2</ID>";
    // The file stores the number of sub-effects in one byte, and 256 would wrap round to 0. The
    // XML reader has no such limit, so the record loads and only the save can refuse it.
    for (int i = 0; i < 256; ++i) xml += "<Instance/>";
    xml += "</Effect></r>";
    ASSERT_TRUE(M().LoadFromXml(Put("oveffect.cfg", xml)));
    ASSERT_EQ(M().GetEffectData(2)->SubEffectDatas.size(), 256u);
    const std::string out = Put("old.data", "old");
    EXPECT_FALSE(M().SaveToData(out));
    // Effect 1 comes first and could be saved. It must not reach the file when a later record is
    // refused.
    EXPECT_EQ(tree.dir.ReadFile("gameconfig/old.data"), "old");
    // The message gives the id and the count, so the record can be found in the XML.
    EXPECT_EQ(tree.LogLinesWith("effect 2 has 256 sub-effects").size(), 1u);
}

// ---------------------------------------------------------------- helpers of a sub-effect

TEST(EffectSubRecord, SoundsAreDrawnFromTheSpaceSeparatedParts) {
    // A fixed seed makes the draws the same on every run, so the counts below cannot fail by
    // chance.
    engine::Random::InitState(7);
    OVSubEffectData s;
    EXPECT_EQ(s.GetSound(), "");
    s.Sound = "one";
    EXPECT_EQ(s.GetSound(), "one");
    OVSubEffectData two;
    two.Sound = "a b";
    std::map<std::string, int> seen;
    for (int i = 0; i < 400; ++i) ++seen[two.GetSound()];
    ASSERT_EQ(seen.size(), 2u);
    // An even draw gives about 200 of each in 400, with a spread of about 10. The bound of 140 is
    // loose enough for that but catches a strong bias.
    EXPECT_GT(seen["a"], 140);
    EXPECT_GT(seen["b"], 140);
    OVSubEffectData gap;
    // Two spaces make three parts, the middle one empty, so about a third of the draws are silent.
    gap.Sound = "a  b";  // an empty middle part plays nothing when drawn
    std::set<std::string> parts;
    for (int i = 0; i < 200; ++i) parts.insert(gap.GetSound());
    EXPECT_EQ(parts, (std::set<std::string>{"", "a", "b"}));
    // The same seed gives the same draws.
    engine::Random::InitState(3);
    std::vector<std::string> first;
    for (int i = 0; i < 20; ++i) first.push_back(two.GetSound());
    // Draws come from the engine's shared generator, so setting the seed again repeats them. Any
    // other draw in between would shift the sequence.
    engine::Random::InitState(3);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(two.GetSound(), first[i]);
}

TEST(EffectSubRecord, LowEffectPaths) {
    struct Case {
        const char* path;
        bool hasLow;
        const char* expected;
    };
    // "_low" goes in before the seven characters of ".bundle". A path of exactly those seven still
    // gets it, while "short", with five, comes back unchanged. Without the flag the path is
    // returned as it is.
    for (const Case& c : {
             Case{"effect/fire.bundle", true, "effect/fire_low.bundle"},
             Case{"effect/fire.bundle", false, "effect/fire.bundle"},
             Case{".bundle", true, "_low.bundle"},
             Case{"short", true, "short"},  // too short to carry ".bundle": no variant
             Case{"", true, ""},
         }) {
        OVSubEffectData s;
        s.Path = c.path;
        s.HasLowEffect = c.hasLow;
        EXPECT_EQ(s.GetLowEffectPaht(), c.expected) << c.path;
    }
}

}  // namespace
