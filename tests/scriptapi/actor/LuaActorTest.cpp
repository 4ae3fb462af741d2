// The actor script API from Lua: the argument readers, the handle form (dead handles, '.' calls,
// two handles of one id, keys that outlive a pool reset and die with a release) and the rules of
// the appearance, placement and query methods.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "actors/OVActorLightManager.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "core/OVLogManager.h"
#include "lualib/LuaApi.h"
#include "scriptapi/OVLuaActor.h"
#include "scriptapi/OVLuaActorArgs.h"
#include "tests/support/ScriptTree.h"
#include "ui/OVUILog.h"

namespace {

using ovtest::ScriptTree;

// ---- readers on a bare interpreter ----------------------------------------------------------

struct ReaderCase {
    // One row gives a Lua value and what each argument reader must make of it, so the number, id,
    // integer, boolean and text rules are checked side by side on the same input.
    const char* lua;  // the value as a Lua expression
    double number;
    // Ids are read as the truncated number's low 32 bits, so negative input wraps: -1 becomes
    // 4294967295, and -3.9 drops to -3 and then becomes 4294967293.
    std::uint32_t id;
    // The same 32 bits taken as signed, so 4294967295 reads as -1. NaN, the infinities and 2^63
    // give 0, while 2^40 + 5.5 keeps its low bits and gives 5.
    std::int32_t integer;
    // Lua's own truth rule: nil and false alone are false, so 0, the empty string and a table all
    // count as true.
    bool boolean;
    const char* text;  // null: not compared
};

class Readers : public ::testing::TestWithParam<ReaderCase> {};

// Puts the value alone on the stack of a fresh interpreter, with no host and no actor, and passes
// that one slot through every reader in turn.
TEST_P(Readers, ReadEveryValue) {
    const ReaderCase& c = GetParam();
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    // The chunk is "return " plus the row's expression. It takes no arguments and leaves one
    // result, so the value sits at index 1 and index 5 lies beyond the top of the stack.
    ASSERT_EQ(luaL_loadstring(L, (std::string("return ") + c.lua).c_str()), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    // Noted before the readers run, because lua_tolstring turns a number into a string in its own
    // stack slot. A text reader that called it directly on the argument would change what later
    // readers see.
    const int type = lua_type(L, 1);
    namespace A = OVLuaActorArgs;
    // NaN is unequal to itself, so EXPECT_EQ would fail even on the right result; that row needs
    // its own check.
    if (std::isnan(c.number))
        EXPECT_TRUE(std::isnan(A::Number(L, 1)));
    else
        EXPECT_EQ(A::Number(L, 1), c.number);
    EXPECT_EQ(A::Id(L, 1), c.id);
    EXPECT_EQ(A::Int(L, 1), c.integer);
    EXPECT_EQ(A::Bool(L, 1), c.boolean);
    // Rows with NaN, an infinity or a very large number leave the text null, so their printed form
    // is not pinned down here.
    if (c.text) {
        EXPECT_EQ(A::Text(L, 1), c.text);
    }
    EXPECT_EQ(lua_type(L, 1), type);  // reading a number as text leaves it a number
    // A missing argument reads like nil.
    EXPECT_EQ(A::Id(L, 5), 0u);
    // Index 5 is past the top, where lua_type reports "none" and not nil. The readers must treat
    // both alike, because scripts may leave out trailing arguments.
    EXPECT_FALSE(A::Bool(L, 5));
    EXPECT_EQ(A::Text(L, 5), "");
    lua_close(L);
}

const double kNaN = std::nan("");

// The rows cover the edges of conversion: sign wrap, truncation towards zero, numeric strings,
// values that are not numbers, and numbers outside the 32-bit or 64-bit range.
INSTANTIATE_TEST_SUITE_P(Actor, Readers,
                         ::testing::Values(ReaderCase{"-1", -1, 4294967295u, -1, true, "-1"},
                                           ReaderCase{"4294967295", 4294967295.0, 4294967295u, -1, true, "4294967295"},
                                           ReaderCase{"3.9", 3.9, 3, 3, true, "3.9"},
                                           ReaderCase{"-3.9", -3.9, 4294967293u, -3, true, "-3.9"},
                                           ReaderCase{"'12'", 12, 12, 12, true, "12"},
                                           ReaderCase{"true", 0, 0, 0, true, ""},
                                           ReaderCase{"false", 0, 0, 0, false, ""},
                                           ReaderCase{"nil", 0, 0, 0, false, ""}, ReaderCase{"0", 0, 0, 0, true, "0"},
                                           ReaderCase{"''", 0, 0, 0, true, ""}, ReaderCase{"{}", 0, 0, 0, true, ""},
                                           ReaderCase{"0/0", kNaN, 0, 0, true, nullptr},
                                           ReaderCase{"1/0", HUGE_VAL, 0, 0, true, nullptr},
                                           ReaderCase{"-1/0", -HUGE_VAL, 0, 0, true, nullptr},
                                           ReaderCase{"2^63", 9223372036854775808.0, 0, 0, true, nullptr},
                                           ReaderCase{"2^40 + 5.5", 1099511627781.5, 5, 5, true, nullptr}));

// A Lua value, the colour expected from it with components from 0 to 1, and whether reading it
// must add a line to the UI log.
struct ColourCase {
    const char* lua;
    float r, g, b, a;
    // Only text of the right length with characters that are not hex digits is reported. A missing
    // value or a wrong length falls back to white in silence.
    bool errorLine;
};

class ColourReader : public ::testing::TestWithParam<ColourCase> {};

// Bad input never stops the script: the reader answers opaque white, and the log tells a malformed
// colour from an absent one.
TEST_P(ColourReader, ReadsRGBAOrWhite) {
    const ColourCase& c = GetParam();
    // The UI log has to exist before GetUILog() is dereferenced below. This suite starts no host,
    // so the test creates the log itself.
    OVLogManager::Instance().InitUILog();
    lua_State* L = luaL_newstate();
    ASSERT_EQ(luaL_loadstring(L, (std::string("return ") + c.lua).c_str()), 0);
    ASSERT_EQ(lua_pcall(L, 0, 1, 0), 0);
    // The log belongs to a singleton and may hold lines from earlier rows, so the test compares
    // the growth and not the total.
    const auto before = OVLogManager::Instance().GetUILog()->GetLines().size();
    const OVGlobal::Color got = OVLuaActorArgs::Colour(L, 1);
    // The components are compared with a tolerance because a byte divided by 255 is rarely exact
    // in a float; hex 80 is 128, which gives about 0.50196.
    EXPECT_NEAR(got.r, c.r, 1e-6);
    EXPECT_NEAR(got.g, c.g, 1e-6);
    EXPECT_NEAR(got.b, c.b, 1e-6);
    EXPECT_NEAR(got.a, c.a, 1e-6);
    EXPECT_EQ(OVLogManager::Instance().GetUILog()->GetLines().size() - before, c.errorLine ? 1u : 0u);
    lua_close(L);
}

// Eight hex digits are needed, with or without "0x". 'FF0000' has six, so it gives white and not
// red, since the alpha digits are not optional.
INSTANTIATE_TEST_SUITE_P(Actor, ColourReader,
                         ::testing::Values(ColourCase{"'FF000080'", 1, 0, 0, 128 / 255.0f, false},
                                           ColourCase{"'0x00FF00FF'", 0, 1, 0, 1, false},
                                           ColourCase{"'FF0000'", 1, 1, 1, 1, false},
                                           ColourCase{"'0xFF0000'", 1, 1, 1, 1, false},
                                           ColourCase{"nil", 1, 1, 1, 1, false},
                                           ColourCase{"'GG0000FF'", 1, 1, 1, 1, true}));

// ---- the host -------------------------------------------------------------------------------

class LuaActor : public ::testing::Test {
protected:
    // The start script is written before the host starts and its init does nothing, so each test
    // begins with no actors made by scripts. PackFunction then defines the pack() that most
    // expectations call.
    void SetUp() override {
        tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
        ScriptTree::StartHost();
        ScriptTree::Run(ScriptTree::PackFunction);
    }
    // The manager is a singleton that outlives the fixture, so its actors are released here;
    // otherwise ids and pooled objects would leak into the next test. Light actors are not
    // covered, so a test that adds one removes it itself.
    void TearDown() override { OVActorManager::Instance().Release(); }
    // Runs the chunk under pcall; a Lua error fails the test.
    static void Lua(const std::string& source) { ScriptTree::RunChecked(source); }
    // Gives the expression's value as text, which is why numbers and booleans are compared with
    // strings throughout these tests.
    static std::string Eval(const std::string& expression) { return ScriptTree::Eval(expression); }
    ScriptTree tree;
};

// Every method of the two method families and its dead result, as pack() prints it.
struct DeadCase {
    const char* method;
    // The form is the number of results, a colon, then the values. It tells no result ("0:") from
    // a single nil ("1:nil"), which a plain comparison in Lua would blur.
    const char* dead;
};
// Scripts rely on these shapes when an actor is gone. GetPos gives one nil where a live actor
// gives two numbers, GetDir still gives a usable direction of 1,0, and IsActorLoaded gives nothing
// where a live actor gives a boolean.
const DeadCase kDead[] = {
    {"SetModelFile", "0:"},
    {"SetBackupModelFile", "0:"},
    {"ChangeAvatar", "0:"},
    {"SetAvatarBackupModel", "0:"},
    {"ChangeAvatarColor", "0:"},
    {"ChangeEmotion", "0:"},
    {"ChangeTextureTile", "0:"},
    {"ChangeDyeColor", "0:"},
    {"ChangeRimColor", "0:"},
    {"SetShield", "0:"},
    {"SetPos", "0:"},
    {"SetPosImmediately", "0:"},
    {"GetPos", "1:nil"},
    {"SetPosY", "0:"},
    {"GetPosY", "1:0"},
    {"GetTerrainY", "1:0"},
    {"SetLookAt", "0:"},
    {"SetDir", "0:"},
    {"GetDir", "2:1,0"},
    {"SetDirY", "0:"},
    {"SetMoveSpeed", "0:"},
    {"SetScale", "0:"},
    {"SetUpdateScale", "0:"},
    {"SetMovable", "0:"},
    {"IsMoving", "1:false"},
    {"IsIdle", "1:false"},
    {"IsAIIdle", "1:false"},
    {"StopMove", "0:"},
    {"StopClimb", "0:"},
    {"StopSpecialMove", "0:"},
    {"SetIdleAnim", "0:"},
    {"SetBornAnim", "0:"},
    {"CS_GetMoveType", "1:0"},
    {"GetAnimationLength", "1:0"},
    {"PushNormalMoveEvent", "0:"},
    {"PushDirMoveEvent", "0:"},
    {"CS_PushSpecialMoveEvent", "0:"},
    {"CS_PushBalloonBack", "0:"},
    {"PushSkillNormalEvent", "0:"},
    {"PushSkillSingingCutEvent", "0:"},
    {"PushSkillSingingStartEvent", "0:"},
    {"PushSkillSingingEndEvent", "0:"},
    {"PushFastMoveEvent", "0:"},
    {"PushHurtEvent", "0:"},
    {"PushDeadEvent", "1:false"},
    {"PushReliveEvent", "0:"},
    {"CS_Jump", "0:"},
    {"CS_NetJump", "0:"},
    {"CS_JumpToPos", "0:"},
    {"PushJumpHover", "0:"},
    {"RefreshActorMonsterParams", "0:"},
    {"PlayEffect", "1:0"},
    {"PlayAnimation", "0:"},
    {"StopAnimation", "0:"},
    {"HitFly", "0:"},
    {"IsHitFly", "1:false"},
    {"IsForbidSkill", "1:false"},
    {"IsClimbing", "1:false"},
    {"IsJumping", "1:false"},
    {"IsSpecialMove", "1:false"},
    {"IsOnCarrier", "1:false"},
    {"SetSafeVoxelPos", "0:"},
    {"SetIsFighting", "0:"},
    {"SetSpecialEffectColor", "0:"},
    {"SetWeaponEffect", "0:"},
    {"SetLeftWeaponEffect", "0:"},
    {"SetRunEffectID", "0:"},
    {"IsPlayingSkillAction", "1:false"},
    {"HasEvent", "1:false"},
    {"Born", "0:"},
    {"SetQuickRun", "0:"},
    {"LogAvatarInfo", "0:"},
    {"CS_SetHidden", "0:"},
    {"CS_SetTransparency", "0:"},
    {"SetWeaponVisible", "0:"},
    {"SetNameHeight", "0:"},
    {"SetNeedDynamicAnim", "0:"},
    {"PushNpcMoveEvent", "0:"},
    {"IsPlayingAnimation", "1:false"},
    {"SetFlyHeight", "0:"},
    {"SetNeedShadow", "0:"},
    {"SetModelVisible", "0:"},
    {"SetJoystickActive", "0:"},
    {"SetDying", "0:"},
    {"PlayActorSound", "0:"},
    {"SetOwnerId", "0:"},
    {"StartRimColorFlash", "0:"},
    {"StopRimColorFlash", "0:"},
    {"GetRimColorFlashParam", "0:"},
    {"SetRimColorFlashParam", "0:"},
    {"IsActorLoaded", "0:"},
    {"SetMaterialColor", "0:"},
    {"SetMaterialFloat", "0:"},
    {"SetMaterialVector", "0:"},
    {"ClearMaterialColor", "0:"},
    {"ClearMaterialFloat", "0:"},
    {"ClearMaterialVector", "0:"},
    {"ClearMaterialProperty", "0:"},
    {"GetMaterialColor", "1:false"},
    {"GetMaterialFloat", "1:false"},
    {"GetMaterialVector", "1:false"},
    {"SetAnimationSpeed", "0:"},
};

// Calls each method in three ways that supply no live actor, and expects the row's result each
// time without a Lua error.
TEST_F(LuaActor, EveryMethodGivesItsDeadResultOnADeadHandleAndWithADot) {
    // These 102 rows, the 27 methods tested elsewhere and "__index" add up to the 130 keys counted
    // below. A new method needs a row here or a test there, and both totals changed.
    static_assert(std::size(kDead) == 102);
    // The local player is released on removal, so its handle dies; the monster stays alive.
    Lua("dead = CS_AddActor(900, 0, 0) CS_RemoveActor(900) live = CS_AddActor(901, 2, 0)");
    for (const DeadCase& c : kDead) {
        const std::string m = c.method;
        // The arguments are plausible on purpose: the dead result has to come from the handle
        // check, whatever the rest of the call holds.
        EXPECT_EQ(Eval("pack(dead:" + m + "('1', 2, 3, 4))"), c.dead) << m << " on a dead handle";
        // With '.', the number 2 lands where the handle belongs. The actor behind `live` exists,
        // yet the call cannot reach it, so the answer is the same as for a dead handle.
        EXPECT_EQ(Eval("pack(live." + m + "(2, 3, 4))"), c.dead) << m << " called with '.'";
        EXPECT_EQ(Eval("pack(live." + m + "())"), c.dead) << m << " called with '.' and nothing";
    }
    // The metatable holds exactly these methods, the 27 of mounts, passengers, carrying, hugs and
    // the create-role actor (their dead results are tested with them), and "__index".
    EXPECT_EQ(Eval("(function() local n = 0 for k in pairs(getmetatable(live)) do n = n + 1 end return n end)()"),
              "130");
    // The metatable is its own "__index", so live:Method() finds the function in the same table.
    // That is also why the count above includes one key that is no method.
    EXPECT_EQ(Eval("getmetatable(live).__index == getmetatable(live)"), "true");
    // Without a finaliser, collecting a handle runs nothing on the actor. Several handles may name
    // one actor, so a script that loses one must not affect the others.
    EXPECT_EQ(Eval("getmetatable(live).__gc"), "nil");
}

TEST_F(LuaActor, FactoryGivesNewHandlesOfOneActorAndNilForOtherKinds) {
    // The id -1 wraps to 4294967295, so all three calls name one actor. Height and position are
    // set through a and b, then the position is read through a and c.
    Lua("a = CS_AddActor(-1, 1, 0) b = CS_AddActor(4294967295, 1, 0) c = CS_AddActor(4294967295, 3, 1)"
        " a:SetPosY(2) b:SetPos(3, 4) ax, az = a:GetPos() cx, cz = c:GetPos()");
    // Each add makes a new userdata, even for an actor that exists already, so scripts cannot use
    // raw identity to tell whether two handles mean the same actor.
    EXPECT_EQ(Eval("rawequal(a, b)"), "false");
    EXPECT_EQ(Eval("ax .. ',' .. az .. ',' .. cx .. ',' .. cz"), "3,4,3,4");
    OVActor* actor = OVActorManager::Instance().FindActor(4294967295u);
    ASSERT_NE(actor, nullptr);
    EXPECT_EQ(actor->Type, EActorType::Player);  // the second add changes nothing
    EXPECT_EQ(OVActorManager::Instance().Count(), 1);
    // Kinds the factory does not make give nil. All attempts use id 5, and the add with kind 10
    // below still succeeds on it, so the accepted kinds are not one unbroken range.
    for (const char* kind : {"7", "8", "11", "-1"})
        EXPECT_EQ(Eval(std::string("CS_AddActor(5, ") + kind + ", 0)"), "nil");
    EXPECT_EQ(Eval("type(CS_AddActor(5, 10, 0))"), "userdata");
}

// A handle follows the actor object, not the id it was made with. Removal to the pool keeps the
// object and its key, so an old handle comes to drive whichever actor takes that object next.
TEST_F(LuaActor, APooledActorsOldHandleDrivesItsNextOccupant) {
    Lua("old = CS_AddActor(10, 2, 0) CS_RemoveActor(10)");
    EXPECT_EQ(OVActorManager::Instance().IdleCount(EActorType::Monster), 1);
    // The idle pooled object still answers.
    EXPECT_EQ(Eval("pack(old:GetPosY())"), "1:0");
    // The pool holds one idle monster, so actor 11 reuses the object that was actor 10. Moving
    // `old` to 5,6 therefore moves actor 11, and scripts must drop their handles when they remove
    // an actor.
    Lua("new = CS_AddActor(11, 2, 0) old:SetPos(5, 6)");
    EXPECT_EQ(Eval("pack(new:GetPos())"), "2:5,6");
    EXPECT_EQ(OVActorManager::Instance().FindActor(11)->Pos().x, 5);
}

// Unlike the pooled monster above, the local player is released on removal. Its key dies with it,
// although the singleton object itself is used again.
TEST_F(LuaActor, RemovingTheLocalPlayerKillsItsHandlesAndTheNextAddHasANewKey) {
    Lua("p = CS_AddActor(1, 0, 0) p:SetPos(1, 2)");
    const std::int32_t firstKey = OVActorMain::Instance().LuaHandle();
    EXPECT_NE(firstKey, 0);
    Lua("CS_RemoveActor(1)");
    EXPECT_EQ(Eval("pack(p:GetPos())"), "1:nil");
    Lua("q = CS_AddActor(1, 0, 0)");
    // A fresh key is what keeps `p` dead once the player is back. If the first key were reused,
    // the old handle would silently work again, so `p` is asked a second time after the add.
    EXPECT_NE(OVActorMain::Instance().LuaHandle(), firstKey);
    EXPECT_EQ(Eval("pack(p:GetPos())"), "1:nil");
    // A live GetPos gives two results and a dead one gives a single nil, so the count alone shows
    // which side the handle is on.
    EXPECT_EQ(Eval("select('#', q:GetPos())"), "2");
}

TEST_F(LuaActor, PlacementAndFacing) {
    Lua("m = CS_AddActor(20, 2, 0)");
    OVActor* a = OVActorManager::Instance().FindActor(20);
    ASSERT_NE(a, nullptr);
    // SetDir scales to unit length: (0, -4) has length 4 and is read back as (0, -1).
    Lua("m:SetDir(0, -4)");
    EXPECT_EQ(Eval("pack(m:GetDir())"), "2:0,-1");
    Lua("m:SetDir(0, 0)");  // no direction: unchanged
    EXPECT_EQ(Eval("pack(m:GetDir())"), "2:0,-1");
    // Only y is written, so z keeps its -1 and the direction is no longer of unit length. GetDir
    // cannot show this because it gives x and z alone, so the actor is read directly.
    Lua("m:SetDirY(2)");  // not normalised
    EXPECT_FLOAT_EQ(a->Dir().y, 2);
    EXPECT_FLOAT_EQ(a->Dir().z, -1);
    // Scripts place actors on the ground plane: SetPos and GetPos carry x and z, and the height of
    // 7 does not appear among the two results.
    Lua("m:SetPosY(7) m:SetPos(1, 2)");
    EXPECT_EQ(Eval("pack(m:GetPos())"), "2:1,2");
    // From (1, 2) the target is 0.01 away, under the limit, so the old facing stays.
    Lua("m:SetLookAt(1, 2.01)");  // closer than 0.02: ignored
    EXPECT_FLOAT_EQ(a->Dir().z, -1);
    // The offset from (1, 2) to (1, 5) is (0, 3), which is scaled to (0, 1).
    Lua("m:SetLookAt(1, 5)");
    EXPECT_EQ(Eval("pack(m:GetDir())"), "2:0,1");
    // One call sets both the last safe voxel position and the last voxel position, with y at 0.
    Lua("m:SetSafeVoxelPos('placeholder', 8, 9)");
    EXPECT_EQ(a->LastSafeVoxelPos(), (engine::Vector3{8, 0, 9}));
    EXPECT_EQ(a->LastVoxelPos(), (engine::Vector3{8, 0, 9}));
    Lua("m:SetSafeVoxelPos(8, 9)");  // the first is the placeholder: x = 9, z = 0
    EXPECT_EQ(a->LastSafeVoxelPos(), (engine::Vector3{9, 0, 0}));
}

TEST_F(LuaActor, KindGuardsAndRefusals) {
    // The same calls go to an NPC (3), a monster (2) and another player (1). A call the kind does
    // not support is ignored without an error, so the refusals show only in the members checked
    // below.
    Lua("npc = CS_AddActor(30, 3, 0) mon = CS_AddActor(31, 2, 0) pl = CS_AddActor(32, 1, 0)"
        " npc:SetIsFighting(true) mon:SetIsFighting(true)"
        " mon:SetSpecialEffectColor('FF0000FF') pl:SetSpecialEffectColor('FF0000FF')");
    auto& m = OVActorManager::Instance();
    EXPECT_FALSE(m.FindActor(30)->IsFighting());
    EXPECT_TRUE(m.FindActor(31)->IsFighting());
    EXPECT_EQ(m.FindActor(31)->SpecialEffectColor, (engine::Color{1, 0, 0, 1}));
    EXPECT_EQ(m.FindActor(32)->SpecialEffectColor, engine::Color::Clear());
    // A boolean passed as 0 is true.
    Lua("npc:SetMovable(0) npc:SetNeedShadow(0)");
    EXPECT_TRUE(m.FindActor(30)->Movable);
    EXPECT_TRUE(m.FindActor(30)->NeedShadow);
    // The backup model must differ from the model.
    Lua("mon:SetModelFile('actor/a.bundle') mon:SetBackupModelFile('actor/a.bundle')");
    EXPECT_EQ(m.FindActor(31)->BackupModelFile, "");
    Lua("mon:SetBackupModelFile('actor/b.bundle')");
    EXPECT_EQ(m.FindActor(31)->BackupModelFile, "actor/b.bundle");
    // The joystick switch acts on the local player whatever is at position 1.
    Lua("mon.SetJoystickActive(nil, false)");
    // No local player was added in this test; the switch is kept on the OVActorMain singleton and
    // can be set before one exists.
    EXPECT_FALSE(OVActorMain::Instance().JoystickActive());
    Lua("mon:SetJoystickActive(true)");
    EXPECT_TRUE(OVActorMain::Instance().JoystickActive());
    // Hidden only on a change.
    Lua("mon:CS_SetHidden(true)");
    EXPECT_TRUE(m.FindActor(31)->IsHidden);
    // No step length: no division, the clip speed untouched.
    m.FindActor(31)->MoveStep = 0;
    Lua("mon:SetAnimationSpeed('run')");
}

TEST_F(LuaActor, MaterialQueriesAndTheRimFlashOrder) {
    Lua("m = CS_AddActor(40, 2, 0)");
    EXPECT_EQ(Eval("pack(m:GetMaterialFloat('_Never'))"), "1:false");
    EXPECT_EQ(Eval("pack(m:GetMaterialColor('_Never'))"), "1:false");
    Lua("m:SetMaterialFloat('_Cutoff', 0.5) m:SetMaterialVector('_V', 1, 2, 3, 4)");
    // A found property gives true before its values, so a float counts 2 results and a vector 5.
    // One that was never set, or was cleared, gives a lone false.
    EXPECT_EQ(Eval("pack(m:GetMaterialFloat('_Cutoff'))"), "2:true,0.5");
    EXPECT_EQ(Eval("pack(m:GetMaterialVector('_V'))"), "5:true,1,2,3,4");
    Lua("m:ClearMaterialFloat('_Cutoff')");
    EXPECT_EQ(Eval("pack(m:GetMaterialFloat('_Cutoff'))"), "1:false");
    // The getter's nine results fed back into the setter shift by one: duration comes before
    // the start time there.
    Lua("m:SetRimColorFlashParam(0.5, 0.25, 1, 1, 2, 3, 4, 5, 6, true)");
    // Ten values go in and nine come out: the duration, 5, is left out, so the start time, 6,
    // follows the shadow coefficient, 4.
    EXPECT_EQ(Eval("pack(m:GetRimColorFlashParam())"), "9:0.5,0.25,1,1,2,3,4,6,true");
    Lua("m:SetRimColorFlashParam(m:GetRimColorFlashParam())");
    OVActor* a = OVActorManager::Instance().FindActor(40);
    // Slot eight is the duration in the setter but held the start time in the getter's results, so
    // 6 ends up here. The flag then falls into the start time's slot.
    EXPECT_FLOAT_EQ(a->FlashRimColorDuration(), 6);
    EXPECT_FLOAT_EQ(a->FlashRimColorStartTime(), 0);  // the boolean read as a number
    EXPECT_FALSE(a->FlashingRimColor());              // nothing left for the flag
}

// The methods that are one member of the actor, each on a live handle: a row bound to a
// neighbouring member, or reading its argument with another reader, shows here.
TEST_F(LuaActor, OneMemberMethodsReachTheirOwnMember) {
    // All the cases below act on this one actor, so what a chunk sets stays in place for the rows
    // after it.
    Lua("m = CS_AddActor(60, 2, 0)");
    OVActor* a = OVActorManager::Instance().FindActor(60);
    ASSERT_NE(a, nullptr);
    struct Case {
        const char* chunk;
        bool (*holds)(const OVActor&);
    };
    using V4 = OVActorBase::Vector4;
    // The order of rows matters. SetWeaponEffect expects the left weapon still at 0, so it comes
    // before SetLeftWeaponEffect, and the clears of '_V' and '_C' use values set by the row above
    // them.
    const Case cases[] = {
        {"m:SetShield(true)", [](const OVActor& a) { return a.IsShield; }},
        {"m:SetScale(2)", [](const OVActor& a) { return a.Scale == 2; }},
        {"m:SetWeaponEffect(-5)", [](const OVActor& a) { return a.WeaponEffectID == -5 && a.LeftWeaponEffectID == 0; }},
        {"m:SetLeftWeaponEffect(-6)", [](const OVActor& a) { return a.LeftWeaponEffectID == -6; }},
        {"m:SetRunEffectID(7.9)", [](const OVActor& a) { return a.RunEffectID == 7; }},
        {"m:CS_SetTransparency(0.5, 0)", [](const OVActor& a) { return a.Transparency == 0.5f; }},
        {"m:SetNameHeight(1.5)", [](const OVActor& a) { return a.NameHeight == 1.5f; }},
        {"m:SetNeedShadow(true)", [](const OVActor& a) { return a.NeedShadow; }},
        {"m:SetOwnerId(-1)", [](const OVActor& a) { return a.OwnerId == 4294967295u; }},
        {"m:SetMoveSpeed(3.5)", [](const OVActor& a) { return a.MoveSpeed == 3.5f; }},
        {"m:SetMovable(false)", [](const OVActor& a) { return !a.Movable; }},
        {"m:SetIdleAnim('stand')", [](const OVActor& a) { return a.IdleAnim == "stand"; }},
        {"m:SetBornAnim('rise')", [](const OVActor& a) { return a.BornAnim == "rise"; }},
        {"m:SetQuickRun(true)", [](const OVActor& a) { return a.QuickRun; }},
        {"m:SetNeedDynamicAnim(true)", [](const OVActor& a) { return a.NeedDynamicAnim; }},
        {"m:SetFlyHeight(2.5)", [](const OVActor& a) { return a.FlyHeight == 2.5f; }},
        {"m:SetDying(true)", [](const OVActor& a) { return a.Dying(); }},
        {"m:ChangeDyeColor(2, 'FF0000FF')",
         [](const OVActor& a) {
             // Scripts count dye parts from 1 and the array counts from 0, so part 2 is element 1.
             return a.DyeColors()[1] == engine::Color{1, 0, 0, 1};
         }},
        // The colour takes four slots; power, intensity, shadow coefficient and duration follow it.
        {"m:StartRimColorFlash(0.5, 0.25, 0.125, 1, 2, 3, 4, 5)",
         [](const OVActor& a) {
             return a.FlashingRimColor() && a.FlashRimColor() == V4{0.5f, 0.25f, 0.125f, 1} &&
                    a.FlashRimColorPower() == 2 && a.FlashRimColorIntensity() == 3 &&
                    a.FlashRimColorShadowCoef() == 4 && a.FlashRimColorDuration() == 5;
         }},
        {"m:StartRimColorFlash(1, 0, 0, 1, 2, 3, 4, 5) m:StopRimColorFlash()",
         [](const OVActor& a) { return !a.FlashingRimColor(); }},
        // Each clear takes its own kind of value only.
        {"m:SetMaterialColor('_C', 0.5, 0.25, 0, 1) m:SetMaterialFloat('_F', 1) m:SetMaterialVector('_V', 1, 2, 3, 4)"
         " m:ClearMaterialFloat('_F')",
         [](const OVActor& a) {
             OVActorBase::Color c;
             float f;
             V4 v;
             // Colour, float and vector are all checked after clearing only the float, so a clear
             // that reached another kind of value would fail here.
             return a.GetMaterialColor("_C", c) && c == V4{0.5f, 0.25f, 0, 1} && !a.GetMaterialFloat("_F", f) &&
                    a.GetMaterialVector("_V", v) && v == V4{1, 2, 3, 4};
         }},
        {"m:ClearMaterialVector('_V')",
         [](const OVActor& a) {
             // '_C' must still be there from the previous row; the row after this one clears it.
             OVActorBase::Color c;
             V4 v;
             return a.GetMaterialColor("_C", c) && !a.GetMaterialVector("_V", v);
         }},
        {"m:ClearMaterialColor('_C')",
         [](const OVActor& a) {
             OVActorBase::Color c;
             return !a.GetMaterialColor("_C", c);
         }},
        {"m:SetMaterialFloat('_F', 1) m:ClearMaterialProperty()",
         [](const OVActor& a) {
             // '_F' was cleared two rows earlier, so the chunk sets it again to give
             // ClearMaterialProperty something to remove.
             float f;
             return !a.GetMaterialFloat("_F", f);
         }},
    };
    for (const Case& c : cases) {
        Lua(c.chunk);
        EXPECT_TRUE(c.holds(*a)) << c.chunk;
    }

    a->IsOnCarrier = true;
    // SetPosY comes last, so GetPosY reads 7 whatever SetPos does to the height.
    Lua("m:SetPos(1, 2) m:SetPosY(7)");
    struct Query {
        // Several calls may share one pack(), but Lua cuts every call except the last to one
        // result. Only methods with a single result are joined; GetPos, with two, stands alone.
        const char* calls;
        const char* results;
    };
    const Query queries[] = {
        {"m:GetPos()", "2:1,2"},
        {"m:GetPosY()", "1:7"},
        {"m:IsOnCarrier(), m:IsForbidSkill()", "2:true,true"},
        {"m:IsClimbing(), m:IsJumping(), m:IsSpecialMove(), m:IsHitFly()", "4:false,false,false,false"},
    };
    for (const Query& q : queries) EXPECT_EQ(Eval(std::string("pack(") + q.calls + ")"), q.results) << q.calls;
}

// A live actor with no model still answers, and some answers differ from the dead ones:
// IsActorLoaded gives false instead of nothing, and a refused PlayEffect gives -1 instead of 0.
TEST_F(LuaActor, QueriesWithoutAModel) {
    Lua("m = CS_AddActor(50, 2, 0)");
    EXPECT_EQ(Eval("pack(m:GetAnimationLength('idle'))"), "1:0");
    EXPECT_EQ(Eval("pack(m:IsPlayingSkillAction())"), "1:false");
    EXPECT_EQ(Eval("pack(m:CS_GetMoveType())"), "1:0");
    EXPECT_EQ(Eval("pack(m:HasEvent(2))"), "1:false");
    EXPECT_EQ(Eval("pack(m:IsActorLoaded())"), "1:false");
    EXPECT_EQ(Eval("pack(m:PlayEffect(12345, 0, 1))"), "1:-1");  // no such effect: the refusal
    EXPECT_EQ(Eval("pack(CS_GetViewPosByWorldPos(1, 2))"), "4:0,0,0,0");
    // No actor 777 exists, so the search gives a lone false with no path values after it.
    EXPECT_EQ(Eval("pack(CS_FindPath(777, 1, 2))"), "1:false");
    // The local player standing still: its next path point is where it stands, x then z.
    Lua("p = CS_AddActor(1, 0, 0) p:SetPos(3, 2)");
    EXPECT_EQ(Eval("pack(CS_GetRoleNextPathPoint())"), "2:3,2");
    // The followed id is read like any other, so -1 wraps to 4294967295. An id of 0 stands for
    // following nobody, which is what the clear leaves.
    Lua("CS_FollowActor(-1, 3)");
    EXPECT_EQ(OVActorMain::Instance().FollowActorId(), 4294967295u);
    Lua("CS_ClearFollowActor()");
    EXPECT_EQ(OVActorMain::Instance().FollowActorId(), 0u);
}

}  // namespace

// One script call serves two registries, each with its own selected id. Actor 40 exists only as a
// light actor and 41 only as a full one, so each registry's reaction can be seen separately.
TEST_F(LuaActor, SelectingReachesFullAndLightActorsAndZeroClearsBoth) {
    auto& lights = OVActorLightManager::Instance();
    ASSERT_NE(lights.AddActor(40, 3), nullptr);
    Lua("CS_AddActor(41, 2, 0)");
    Lua("CS_SelectActor(40, true)");
    EXPECT_EQ(lights.SelectActorId, 40u);
    Lua("CS_SelectActor(41, false)");
    EXPECT_EQ(OVActorManager::Instance().SelectActorId, 41u);
    EXPECT_EQ(lights.SelectActorId, 40u) << "an id the light registry does not hold leaves its selection";
    // Zero is no actor's id here but the request to deselect, so it resets both registries,
    // whereas an unknown id leaves the light selection alone.
    Lua("CS_SelectActor(0, false)");
    EXPECT_EQ(OVActorManager::Instance().SelectActorId, 0u);
    EXPECT_EQ(lights.SelectActorId, 0u);
    // The fixture's TearDown releases only OVActorManager, so the light actor has to be removed
    // here or it would stay in its singleton for later tests.
    lights.RemoveActor(40);
}
