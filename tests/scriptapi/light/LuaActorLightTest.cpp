// The light-actor script class from Lua: one table of 118 methods named after the full actor's,
// no-ops that answer nothing, constants on dead handles too, the dead results of the rest, the
// hurt handed to the scripts' skill manager, placements, moves and the handle's life with the
// pool.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>

#include "actors/OVActorLightManager.h"
#include "actors/OVActorManager.h"
#include "engine/core/Engine.h"
#include "scriptapi/OVLuaActorLight.h"
#include "tests/support/FakeFloor.h"
#include "tests/support/ScriptTree.h"

namespace {

using ovtest::ScriptTree;
using K = OVLuaActorLight::Kind;

// Drives light actors with Lua snippets in a script host that is started for each test, then
// checks what the calls return and what the C++ manager holds. The script below is the host's
// entry file. Its stubs of OVSkillManager and OVActorHandler append each callback to the global
// calls, which Calls() reads back joined by spaces. Results mostly pass through pack(), which
// prints how many values came back before the values, so "0:" (nothing) differs from "1:nil" (one
// nil). The managers are singletons, so TearDown must empty them before the next test.
const char* kScript = R"lua(
OVGameClient = { init = function() end }
calls = {}
local function record(name, ...)
    local t = {}
    for i = 1, select('#', ...) do t[i] = tostring((select(i, ...))) end
    calls[#calls + 1] = name .. "(" .. table.concat(t, ",") .. ")"
end
OVSkillManager = {
    postProcessHurtEvent = function(...) record("post", ...) end,
    pushTargetMoveEvent = function(...) record("move", ...) end,
}
OVActorHandler = { onActorMoveEnd = function(...) record("end", ...) end }
)lua";

class LuaActorLight : public ::testing::Test {
protected:
    // The entry script has to be on disk before the host starts. PackFunction is appended to it,
    // which is why Eval can call pack() in every test.
    void SetUp() override {
        engine::Engine::Instance().Reset();
        tree.WriteScript("ovgameclient.lua", std::string(kScript) + ScriptTree::PackFunction);
        ScriptTree::StartHost();
    }
    // Actors go first, while the engine still stands, and the engine is reset last. The floor is
    // taken away too: one test installs it, and others expect move targets at height 0, which a
    // leftover floor could change.
    void TearDown() override {
        OVActorLightManager::Instance().RemoveAll();
        OVActorManager::Instance().Release();
        ovtest::FakeFloor::Remove();
        engine::Engine::Instance().Reset();
    }
    static void Lua(const std::string& source) { ScriptTree::RunChecked(source); }
    static std::string Eval(const std::string& expression) { return ScriptTree::Eval(expression); }
    static std::string Calls() { return Eval("table.concat(calls, ' ')"); }
    // Update takes no time step of its own, so the engine is stepped by dt first and the manager
    // runs after it.
    static void Frame(float dt) {
        engine::Engine::Instance().Step(dt);
        OVActorLightManager::Instance().Update();
    }
    ScriptTree tree;
};

// What the forwarding methods give on a dead handle, as pack() prints it; every other one
// answers nothing.
const std::map<std::string, std::string> kDeadResults = {
    {"GetPos", "1:nil"},
    {"GetPosY", "1:0"},
    {"GetTerrainY", "1:0"},
    {"GetDir", "2:1,0"},
    {"IsMoving", "1:false"},
    {"IsIdle", "1:false"},
    {"CS_GetMoveType", "1:0"},
    {"PushDeadEvent", "1:false"},
    {"PlayEffect", "1:0"},
    {"IsHitFly", "1:false"},
    {"IsForbidSkill", "1:false"},
    {"IsClimbing", "1:false"},
    {"IsJumping", "1:false"},
    {"IsSpecialMove", "1:false"},
    {"IsOnCarrier", "1:false"},
    {"CS_RaiseObject", "1:false"},
    {"CS_PutDownObject", "1:false"},
    {"CS_GetHuggingActorID", "1:0"},
    {"CS_GetHuggedActorID", "1:0"},
    {"GetMaterialColor", "1:false"},
    {"GetMaterialFloat", "1:false"},
    {"GetMaterialVector", "1:false"},
};

// The expected pack() text of a constant method: the number 0 for GetAnimationLength, false for
// the others. It serves for live and dead handles alike, as a constant does not depend on its
// handle.
std::string ConstantOf(const std::string& name) { return name == "GetAnimationLength" ? "1:0" : "1:false"; }

TEST_F(LuaActorLight, TheClassHoldsItsMethodsInOrderAndNotTheFullActorsOwn) {
    const auto methods = OVLuaActorLight::Methods();
    ASSERT_EQ(methods.size(), 118u);
    std::set<std::string> names;
    std::set<int> actorRows;
    for (std::size_t i = 0; i < methods.size(); ++i) {
        // Row numbers start at 1 while the index starts at 0, so a gap or two swapped rows fails
        // here.
        EXPECT_EQ(methods[i].number, static_cast<int>(i + 1));
        // insert().second is false when the name is already in the set, which is how a duplicate
        // shows.
        EXPECT_TRUE(names.insert(methods[i].entry.name).second) << methods[i].entry.name << " twice";
        EXPECT_TRUE(actorRows.insert(methods[i].actorRow).second) << "row " << methods[i].actorRow << " twice";
    }
    Lua("live = CS_AddActorLight(40, 3, 0)");
    // The 118 methods plus __index, which the next check shows to be the metatable itself. A new
    // method changes this count and the size asserted above.
    EXPECT_EQ(Eval("(function() local n = 0 for k in pairs(getmetatable(live)) do n = n + 1 end return n end)()"),
              "119");
    EXPECT_EQ(Eval("getmetatable(live).__index == getmetatable(live)"), "true");
    for (const char* absent : OVLuaActorLight::AbsentMethods()) {
        EXPECT_EQ(Eval(std::string("type(live.") + absent + ")"), "nil") << absent;
        EXPECT_FALSE(names.count(absent)) << absent;
    }
    // The error is caught by pcall inside the script, so it arrives as false in ok_absent instead
    // of failing the chunk.
    ScriptTree::Run("ok_absent = pcall(function() live:PickUp('m', 1) end)");
    EXPECT_EQ(ScriptTree::Global("ok_absent"), "false") << "calling an absent method is a script error";
}

// Each method is called on a dead handle, on a full actor's handle and with no self at all, and
// all three must give the same dead result. Only no-ops and constants are also called on the live
// actor here; the other methods act on state and have tests of their own below.
TEST_F(LuaActorLight, NoOpsAnswerNothingConstantsAlwaysTheirValueAndDeadHandlesTheirDeadResult) {
    // A full actor's handle is no light-actor handle: dead here.
    Lua("live = CS_AddActorLight(41, 3, 0) full = CS_AddActor(42, 2, 0)"
        " dead = CS_AddActorLight(43, 3, 0)");
    // The pool keeps a removed light actor with its handle; only a dropped one's handle dies.
    OVActorLight* dropped = OVActorLightManager::Instance().FindActor(43);
    // Frees the handle from C++ while the Lua global dead still refers to it.
    dropped->ReleaseLuaHandle();
    for (const auto& m : OVLuaActorLight::Methods()) {
        const std::string name = m.entry.name;
        // The default covers no-ops and every forwarding method that kDeadResults does not name. A
        // new forwarding method that returns something on a dead handle needs a row there.
        std::string deadResult = "0:";
        if (m.kind == K::Constant) {
            deadResult = ConstantOf(name);
            EXPECT_EQ(Eval("pack(live:" + name + "('1', 2, 3))"), deadResult) << name << " live";
        } else if (auto it = kDeadResults.find(name); it != kDeadResults.end()) {
            deadResult = it->second;
        }
        if (m.kind == K::NoOp) {
            EXPECT_EQ(Eval("pack(live:" + name + "('1', 2, 3))"), "0:") << name << " live";
        }
        EXPECT_EQ(Eval("pack(dead:" + name + "('1', 2, 3))"), deadResult) << name << " dead";
        // The function is taken from the light actor's metatable and given full as self. Written
        // as full:Name(), the lookup would go to the full actor's own class instead.
        EXPECT_EQ(Eval("pack(getmetatable(live)." + name + "(full, '1', 2, 3))"), deadResult)
            << name << " on a full actor's handle";
        // Called with '.' and no arguments, the method gets no self; that counts as a dead handle
        // and not as a script error.
        EXPECT_EQ(Eval("pack(live." + name + "())"), deadResult) << name << " with '.'";
    }
}

TEST_F(LuaActorLight, DeathLifeAndLoadedness) {
    Lua("a = CS_AddActorLight(50, 3, 0)");
    // The second call finds the actor already dead and still answers true.
    EXPECT_EQ(Eval("pack(a:PushDeadEvent(1, 2, 'x'), a:PushDeadEvent(1, 2, 'x'))"), "2:true,true");
    EXPECT_TRUE(OVActorLightManager::Instance().FindActor(50)->Dead);
    Lua("a:PushReliveEvent()");
    EXPECT_FALSE(OVActorLightManager::Instance().FindActor(50)->Dead);
    EXPECT_EQ(Eval("pack(a:IsActorLoaded())"), "1:true");
    // Adding an id that is in use hands back the existing light actor and ignores the new
    // arguments: the type stays 3 although 1 is passed here.
    EXPECT_EQ(Eval("pack(CS_AddActorLight(50, 1, 1):IsActorLoaded())"), "1:true") << "the same light actor";
    EXPECT_EQ(OVActorLightManager::Instance().FindActor(50)->Type, 3);
}

// One row of the hurt test: the two arguments that decide whether a target move follows, and the
// exact text the stubs must have recorded.
struct HurtCase {
    int hurtType;
    int skillId;
    const char* calls;
};

// Each HurtCase runs in its own fixture object, so it starts with a new script host and an empty
// calls list.
class LightHurt : public LuaActorLight, public ::testing::WithParamInterface<HurtCase> {};

// The first value of the post call is the light actor's own id, not the target argument: after the
// removal below it is 0 although 60 is still passed. The three trailing 9s appear in neither
// recorded call.
TEST_P(LightHurt, GoesToTheScriptsSkillManager) {
    const HurtCase& c = GetParam();
    Lua("a = CS_AddActorLight(60, 2, 0)");
    // attacker 7, skill, target, value 120, type, hp 2^40, fly text, can be hit, move type 2,
    // move x 1.5, move y -2, around, hit point, show, hp index 3, force, clip, move speed 4.
    Lua("a:PushHurtEvent(7, " + std::to_string(c.skillId) + ", 60, 120, " + std::to_string(c.hurtType) +
        ", 2^40, 1, true, 2, 1.5, -2, false, 0, true, 3, false, 'down', 4, 9, 9, 9)");
    EXPECT_EQ(Calls(), c.calls);
    // Emptied so that the next check sees only what the removed actor's handle causes.
    Lua("calls = {}");
    // The pool keeps the handle of a removed light actor; reset, its id is 0, so no move follows.
    Lua("CS_RemoveActorLight(60) a:PushHurtEvent(7, 5, 60, 120, 1)");
    // Type 1 with skill 5 would bring a move on a live actor. The hp and hp index left out of this
    // call arrive as 0.
    EXPECT_EQ(Calls(), "post(0,120,0,0,7,5)");
}

// A move needs both a skill and a fitting hurt type: type 10 with skill 5 and type 1 with skill 0
// give the post call alone, while types 1 and 2 with skill 5 give both. The hp 2^40 must print as
// 1099511627776, so it may not pass through a 32-bit integer on the way.
INSTANTIATE_TEST_SUITE_P(Light, LightHurt,
                         ::testing::Values(HurtCase{10, 5, "post(60,120,1099511627776,3,7,5)"},
                                           HurtCase{1, 0, "post(60,120,1099511627776,3,7,0)"},
                                           HurtCase{1, 5, "post(60,120,1099511627776,3,7,5) move(7,60,5,2,1.5,-2,4)"},
                                           HurtCase{2, 5, "post(60,120,1099511627776,3,7,5) move(7,60,5,2,1.5,-2,4)"}));

TEST_F(LuaActorLight, PlacementsAndMoves) {
    // The floor lies at height 0.5, so a height of 0 means that no snapping took place.
    ovtest::FakeFloor::Install(std::make_shared<ovtest::FakeFloor>(20, 20, 0.5f, 1));
    Lua("a = CS_AddActorLight(70, 1, 0)");
    Lua("a:CS_PushSpecialMoveEvent(0, 3, 4, 1, 2, 3, 'a', 'b', 'c', 'd', 1, 2)");
    EXPECT_EQ(Eval("pack(a:GetPos())"), "2:3,4");
    EXPECT_EQ(Eval("pack(a:GetPosY())"), "1:0") << "placed at height 0 at once";
    // The same point as before, so only the height can differ between the two ways of placing.
    Lua("a:SetPos(3, 4)");
    EXPECT_EQ(Eval("pack(a:GetPosY(), a:GetTerrainY())"), "2:0.5,0.5") << "snapped to the terrain";

    Lua("a:SetSafeVoxelPos('x', 1, 2) a:CS_PushBalloonBack(1, 'a', 'b', 'c', 'd', 1, 2)");
    EXPECT_EQ(Eval("pack(a:GetPos())"), "2:1,2");

    EXPECT_EQ(Eval("pack(a:CS_GetMoveType())"), "1:1");
    Lua("a:PushFastMoveEvent(9, 1, 2.5, 5, true)");
    EXPECT_EQ(Eval("pack(a:CS_GetMoveType(), a:IsMoving())"), "2:3,true");
    OVActorLight* light = OVActorLightManager::Instance().FindActor(70);
    EXPECT_FLOAT_EQ(light->TargetPos().y, 0.5f) << "a fast move aims at the ground";
    // Five frames of 0.1 are half a second, enough for this move to end. The move type stays 3
    // afterwards, so it tells the last kind of move and not whether one is running; IsMoving tells
    // that.
    for (int i = 0; i < 5; ++i) Frame(0.1f);
    EXPECT_EQ(Eval("pack(a:CS_GetMoveType(), a:IsMoving())"), "2:3,false") << "also after it ended";

    // (0, 2) has length 2 and is stored as (0, 1). The zero vector that follows has no direction
    // to normalise.
    Lua("a:SetDir(0, 2) a:SetDir(0, 0)");
    EXPECT_EQ(Eval("pack(a:GetDir())"), "2:0,1") << "normalised; a zero direction changes nothing";
    // GetPos returns two values, which fill both parameters of SetLookAt. The actor thus looks at
    // its own position, and the difference is zero.
    Lua("a:SetLookAt(a:GetPos())");
    EXPECT_EQ(Eval("pack(a:GetDir())"), "2:0,1") << "a zero look keeps the facing";
}

TEST_F(LuaActorLight, ALightNpcReportsItsArrivalOnce) {
    Lua("a = CS_AddActorLight(80, 3, 0) a:SetMoveSpeed(1.5) a:PushNpcMoveEvent(3, 0, 'run')");
    // 3 units at speed 1.5 take 2 seconds, or 20 frames of 0.1. The five frames beyond that would
    // show a second report.
    for (int i = 0; i < 25; ++i) Frame(0.1f);
    EXPECT_EQ(Calls(), "end(3,80)");
    EXPECT_EQ(Eval("pack(a:IsIdle())"), "1:true");
}

TEST_F(LuaActorLight, RecordsRoundTrip) {
    Lua("a = CS_AddActorLight(90, 3, 0) a:SetRimColorFlashParam(1, 0.5, 0.25, 1, 2, 3, 4, 5, 6, true)");
    // Ten values go in and nine come back: the 5, eighth in the call, is not returned.
    EXPECT_EQ(Eval("pack(a:GetRimColorFlashParam())"), "9:1,0.5,0.25,1,2,3,4,6,true");
    Lua("a:SetMaterialVector('_V', 1, 2, 3, 4) a:SetMaterialFloat('_F', 2)");
    // The leading true says that the property was found and the components follow it. For a
    // property that is not set, false comes back alone, as after the clear below.
    EXPECT_EQ(Eval("pack(a:GetMaterialVector('_V'))"), "5:true,1,2,3,4");
    EXPECT_EQ(Eval("pack(a:GetMaterialFloat('_F'))"), "2:true,2");
    Lua("a:ClearMaterialProperty()");
    EXPECT_EQ(Eval("pack(a:GetMaterialFloat('_F'))"), "1:false");
    Lua("a:CS_SetHugged(5) a:CS_SetHugging(6)");
    EXPECT_EQ(Eval("pack(a:CS_GetHuggedActorID(), a:CS_GetHuggingActorID())"), "2:5,6");
    Lua("a:CS_SetHidden(true) a:CS_StopHug()");
    EXPECT_EQ(Eval("pack(a:CS_GetHuggedActorID(), a:CS_GetHuggingActorID())"), "2:0,0");
    EXPECT_EQ(OVActorLightManager::Instance().FindActor(90)->Layer(), 18);
}

// The methods that are one member of the light actor, each on a live handle: a row bound to a
// neighbouring member, or reading its arguments in another order, shows here.
TEST_F(LuaActorLight, OneMemberMethodsReachTheirOwnMember) {
    Lua("a = CS_AddActorLight(95, 3, 0)");
    OVActorLight* light = OVActorLightManager::Instance().FindActor(95);
    ASSERT_NE(light, nullptr);
    // A chunk to run and a predicate on the actor afterwards. The lambdas capture nothing, so they
    // convert to plain function pointers.
    struct Case {
        const char* chunk;
        bool (*holds)(const OVActorLight&);
    };
    using V4 = OVActorLight::Vector4;
    // The cases share one actor and run in order, so state carries over. StopMove needs the move
    // begun by the case before it, and the last two clears need the material values set before
    // them. Reordering or removing a case can leave a later one checking nothing. The owner id -1
    // is stored unsigned, as 4294967295.
    const Case cases[] = {
        // From where it was added, the origin.
        {"a:SetLookAt(-3, 4)",
         [](const OVActorLight& a) {
             // (-3, 4) is 5 away from the origin, so the facing is (-3/5, 4/5). Lua's second
             // coordinate goes to z.
             return a.Dir() == engine::Vector3{-0.6f, 0, 0.8f};
         }},
        // A light actor does not jump: nothing moves.
        {"a:CS_JumpToPos(7, 8)", [](const OVActorLight& a) { return a.Pos() == engine::Vector3{} && !a.IsMoving(); }},
        {"a:SetMoveSpeed(3.5)", [](const OVActorLight& a) { return a.MoveSpeed == 3.5f; }},
        {"a:SetMovable(false)", [](const OVActorLight& a) { return !a.Movable; }},
        {"a:SetIsFighting(true)", [](const OVActorLight& a) { return a.IsFighting; }},
        {"a:SetOwnerId(-1)", [](const OVActorLight& a) { return a.OwnerId == 4294967295u; }},
        {"a:HitFly(2)", [](const OVActorLight& a) { return a.HitFlyHeight() == 2; }},
        {"a:PushNormalMoveEvent(6, -7)",
         [](const OVActorLight& a) {
             // With no floor installed the target height stays 0.
             return a.IsMoving() && a.TargetPos() == engine::Vector3{6, 0, -7} &&
                    a.GetMoveType() == OVActorLight::EMoveType::Normal;
         }},
        {"a:PushNpcMoveEvent(-5, 6, 'run')",
         [](const OVActorLight& a) {
             return a.IsMoving() && a.TargetPos() == engine::Vector3{-5, 0, 6};
         }},
        {"a:PushDirMoveEvent(3, 4, 0, 1)",
         [](const OVActorLight& a) {
             return a.IsMoving() && a.TargetPos() == engine::Vector3{3, 0, 4};
         }},
        {"a:StopMove()", [](const OVActorLight& a) { return !a.IsMoving(); }},
        // The colour takes four slots; power, intensity, shadow coefficient and duration follow it.
        {"a:StartRimColorFlash(0.5, 0.25, 0.125, 1, 2, 3, 4, 5)",
         [](const OVActorLight& a) {
             return a.IsFlashingRimColor() && a.FlashRimColor() == V4{0.5f, 0.25f, 0.125f, 1} &&
                    a.FlashRimColorPower() == 2 && a.FlashRimColorIntensity() == 3 &&
                    a.FlashRimColorShadowCoef() == 4 && a.FlashRimColorDuration() == 5;
         }},
        {"a:StartRimColorFlash(1, 0, 0, 1, 2, 3, 4, 5) a:StopRimColorFlash()",
         [](const OVActorLight& a) { return !a.IsFlashingRimColor(); }},
        // Each clear takes its own kind of value only.
        {"a:SetMaterialColor('_C', 0.5, 0.25, 0, 1) a:SetMaterialFloat('_F', 1) a:SetMaterialVector('_V', 1, 2, 3, 4)"
         " a:ClearMaterialFloat('_F')",
         [](const OVActorLight& a) {
             // The getters return whether the property exists and fill their second argument, so a
             // cleared one shows as false.
             V4 c, v;
             float f;
             return a.GetMaterialColor("_C", c) && c == V4{0.5f, 0.25f, 0, 1} && !a.GetMaterialFloat("_F", f) &&
                    a.GetMaterialVector("_V", v) && v == V4{1, 2, 3, 4};
         }},
        {"a:ClearMaterialVector('_V')",
         [](const OVActorLight& a) {
             // The colour must outlive the clearing of the vector; the next case then removes it.
             V4 c, v;
             return a.GetMaterialColor("_C", c) && !a.GetMaterialVector("_V", v);
         }},
        {"a:ClearMaterialColor('_C')",
         [](const OVActorLight& a) {
             V4 c;
             return !a.GetMaterialColor("_C", c);
         }},
    };
    for (const Case& c : cases) {
        Lua(c.chunk);
        EXPECT_TRUE(c.holds(*light)) << c.chunk;
    }

    // Set from C++ as a precondition for the queries. This one flag makes both IsOnCarrier and
    // IsForbidSkill answer true.
    light->IsOnCarrier = true;
    // calls is an argument list placed inside pack(), so one row checks several methods. Lua cuts
    // every call but the last to one value, which suits these single-result methods.
    struct Query {
        const char* calls;
        const char* results;
    };
    const Query queries[] = {
        {"a:IsOnCarrier(), a:IsForbidSkill()", "2:true,true"},
        {"a:IsClimbing(), a:IsJumping(), a:IsSpecialMove(), a:IsHitFly()", "4:false,false,false,false"},
        {"a:PlayEffect(12345, 0, 1)", "1:-1"},  // no such effect: the effect manager's refusal
    };
    for (const Query& q : queries) EXPECT_EQ(Eval(std::string("pack(") + q.calls + ")"), q.results) << q.calls;
}

TEST_F(LuaActorLight, AFullActorsIdMakesASeparateLightActorAndADroppedOnesHandleDies) {
    Lua("full = CS_AddActor(100, 2, 0) light = CS_AddActorLight(100, 2, 0) light:SetPos(5, 6)");
    EXPECT_EQ(Eval("pack(full:GetPos())"), "2:0,0");
    EXPECT_EQ(Eval("pack(light:GetPos())"), "2:5,6");
    // All 51 are added before the first is removed. The removals then come in a row: 50 fit into
    // the pool, and the 51st finds it full and is dropped.
    Lua("hs = {} for id = 1, 51 do hs[id] = CS_AddActorLight(1000 + id, 1, 0) end"
        " for id = 1, 51 do CS_RemoveActorLight(1000 + id) end");
    EXPECT_EQ(Eval("pack(hs[50]:GetPos())"), "2:0,0") << "pooled: the handle is kept";
    EXPECT_EQ(Eval("pack(hs[51]:GetPos())"), "1:nil") << "dropped: the handle is freed";
}

}  // namespace
