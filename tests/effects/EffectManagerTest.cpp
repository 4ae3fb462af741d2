// The effect manager: the gates in their order (level, live count with the local player's
// exemption, team count asked of the scripts), instance ids and their wrap, the plays' post
// steps, removal of dead effects, stops by actor, and the dump's texts.

#include <gtest/gtest.h>

#include <cmath>

#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "script/OVLuaScripteManager.h"
#include "tests/effects/EffectTestSupport.h"

namespace {

using namespace effecttest;

// Gives each test a small set of records and calls the manager directly through M(). The scripts
// run only in tests that call StartScripts, and the local player exists only after RegisterMain.
class EffectGates : public ::testing::Test {
protected:
    void SetUp() override {
        // Record 100 is plain: with no sub-effect it dies at its first update. 101 forces itself
        // past the limits, 102 is tied to caster and target, 103 to the caster and its death, and
        // 10216 has a looping sub-effect, so it stays until stopped.
        LoadXml(tree, Effect(100) + Effect(101, 0, "<ForceToPlay>1</ForceToPlay>") +
                          Effect(102, 0, "<StopByCaster>1</StopByCaster><StopByTarget>1</StopByTarget>") +
                          Effect(103, 0, "<StopByCaster>1</StopByCaster><StopOnDead>1</StopOnDead>") +
                          Effect(104, 2.5f) + Effect(10216, 0, Instance(0)));
    }
    // Starts the host with a start script that defines the given Lua.
    void StartScripts(const std::string& lua) {
        // The script is written before the host starts, because the host loads it then. The given
        // Lua follows the client table on a new line, so its globals exist before the first play.
        tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }\n" + lua);
        ovtest::ScriptTree::StartHost();
    }
    // Adding an actor of type Main makes its id the local player's, which moves the exemption from
    // the count limit to that id.
    static void RegisterMain(std::uint32_t id) {
        OVActorManager::Instance().AddActor(id, EActorType::Main, OVActor::EActorState::Normal);
    }
    ovtest::ScriptTree tree;
};

TEST_F(EffectGates, CountLimitRefusesOthersButNotForcedPlaysNorTheLocalPlayer) {
    RegisterMain(1);
    M().MaxSkillEffectCount = 10;
    M().MaxTeamSkillEffectCount = 10;
    // Ten plays fill the limit and take ids 1 to 10. The refused one after them uses up no id, so
    // the forced play gets 11.
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(M().PlayEffect(100, 7, 0), i);
    EXPECT_EQ(M().PlayEffect(100, 8, 0), -1);
    EXPECT_EQ(M().PlayEffect(100, 8, 0, 1, 0, {}, true, 0, 0), 11);
    EXPECT_EQ(M().PlayEffect(101, 8, 0), 12);                        // the record's own flag
    EXPECT_EQ(M().PlayEffect(100, 1, 0), 13);                        // the local player's cast
    EXPECT_EQ(M().PlayEffect(100, 0, 0), -1);                        // caster 0 is nobody once the player is registered
    EXPECT_EQ(M().PlayEffect(999, 1, 0, 1, 0, {}, true, 0, 0), -1);  // unknown record
    // The three exempt plays are counted like the others, so the count stands above the limit: 10
    // + 3 = 13.
    EXPECT_EQ(M().CurrentEffectCount(), 13);
    EXPECT_EQ(M().CurrentTeamEffectCount(), 0);
}

// The exemption compares the caster with the local player's id. That id is 0 until a player is
// registered, so caster 0 matches it.
TEST_F(EffectGates, WhileNoLocalPlayerIsRegisteredCasterZeroIsExempt) {
    ASSERT_EQ(OVActorMain::Instance().Id, 0u);
    // Both limits start at 0.
    EXPECT_EQ(M().MaxSkillEffectCount, 0);
    EXPECT_EQ(M().MaxTeamSkillEffectCount, 0);
    EXPECT_EQ(M().PlayEffect(100, 0, 0), 1);
    EXPECT_EQ(M().PlayEffect(100, 0, 0), 2);
    EXPECT_EQ(M().PlayEffect(100, 4, 0), -1);
    RegisterMain(9);
    EXPECT_EQ(M().PlayEffect(100, 0, 0), -1);
    // Id 3 follows 2 directly: neither of the two refusals in between took a number.
    EXPECT_EQ(M().PlayEffect(100, 9, 0), 3);
}

TEST_F(EffectGates, TeamLimitAsksTheScriptsForEveryCaster) {
    // The Lua function notes each id it is asked about and counts only 5 as a team member, so the
    // order and number of the questions can be checked afterwards.
    StartScripts(R"(
asked = {}
OVTeam = { isEffectCasterInTeam = function(id) asked[#asked + 1] = id return id == 5 end }
)");
    M().MaxSkillEffectCount = 100;
    M().MaxTeamSkillEffectCount = 2;
    EXPECT_EQ(M().PlayEffect(100, 5, 0), 1);
    EXPECT_EQ(M().PlayEffect(100, 5, 0), 2);
    // Two team effects reach the limit of 2, so the third is refused, while caster 6 still passes
    // because it is outside the team.
    EXPECT_EQ(M().PlayEffect(100, 5, 0), -1);
    EXPECT_EQ(M().PlayEffect(100, 6, 0), 3);
    EXPECT_EQ(M().PlayEffect(100, 5, 0, 1, 0, {}, true, 0, 0), 4);  // forced: asked, counted, not refused
    EXPECT_EQ(M().PlayEffect(100, 0, 0), 5);                        // caster 0: not asked
    EXPECT_EQ(M().CurrentTeamEffectCount(), 3);
    EXPECT_TRUE(M().GetEffect(4)->IsTeamEffect);
    EXPECT_FALSE(M().GetEffect(3)->IsTeamEffect);
    ovtest::ScriptTree::Run("s = table.concat(asked, ',')");
    // Six plays lead to five questions: the refused play and the forced one were asked about,
    // caster 0 was not.
    EXPECT_EQ(ovtest::ScriptTree::Global("s"), "5,5,5,6,5");
    // An id above 2^31 reaches the scripts as the unsigned number.
    ovtest::ScriptTree::Run("asked = {}");
    // 3000000000 doesn't fit a signed 32-bit integer; passed on as one, it would reach the scripts
    // as -1294967296.
    M().PlayEffect(100, 3000000000u, 0);
    ovtest::ScriptTree::Run("first = asked[1]");
    EXPECT_EQ(ovtest::ScriptTree::Global("first"), "3000000000");
}

TEST_F(EffectGates, WithoutATeamFunctionEachPlayPrintsItsCasterAndIsNoTeamEffect) {
    StartScripts("");
    M().MaxSkillEffectCount = 100;
    // At a team limit of 0 a caster taken for a team member would be refused, so the id returned
    // for the unforced play shows that nobody is in the team.
    M().MaxTeamSkillEffectCount = 0;
    EXPECT_EQ(M().PlayEffect(100, 5, 0), 1);
    EXPECT_EQ(M().PlayEffect(100, 5, 0, 1, 0, {}, true, 0, 0), 2);
    EXPECT_EQ(M().PlayEffect(100, 0, 0), 3);
    EXPECT_EQ(M().CurrentTeamEffectCount(), 0);
    // One line for each of the two plays by caster 5, the forced one included. Caster 0 prints
    // nothing, since the question isn't put for it.
    EXPECT_EQ(tree.LogLinesWith("LUA: 5").size(), 2u);
    EXPECT_TRUE(tree.LogLinesWith("LUA: 0").empty());
}

TEST_F(EffectGates, AFailingTeamFunctionIsLoggedAndCountsAsNotInTheTeam) {
    StartScripts("OVTeam = { isEffectCasterInTeam = function(id) error('team broke') end }");
    M().MaxSkillEffectCount = 100;
    EXPECT_EQ(M().PlayEffect(100, 5, 0), 1);
    EXPECT_FALSE(M().GetEffect(1)->IsTeamEffect);
    // Counted before the second play, which asks the failing function again.
    EXPECT_EQ(tree.LogLinesWith("team broke").size(), 1u);
    EXPECT_EQ(M().PlayEffect(100, 5, 0), 2);
}

// The ids run on across the release: 1 and 2 are gone, the refused plays take none, and the next
// accepted play gets 3. Caster 0 is free of the count limit here, so the refusals come from the
// level.
TEST_F(EffectGates, LevelNoneReleasesEverythingAndRefusesUnforcedPlays) {
    M().MaxSkillEffectCount = 100;
    M().PlayEffect(100, 0, 0);
    M().PlayEffect(100, 0, 0);
    M().SetEffectLevel(OVEffectManager::EffectLevel_NotSkill);
    EXPECT_EQ(M().CurrentEffectCount(), 2);
    M().SetEffectLevel(OVEffectManager::EffectLevel_None);
    EXPECT_EQ(M().CurrentEffectCount(), 0);
    EXPECT_EQ(M().PlayEffect(100, 0, 0), -1);
    EXPECT_EQ(M().PlayEffect(100, 0, {1, 2, 3}, 1, true, 0), 3);
    EXPECT_EQ(M().PlayEffect(101, 0, 0), 4);
    EXPECT_EQ(M().PlayEffectByBullet(100, 1, 0, 1, false, 0), -1);
    EXPECT_EQ(M().PlayEffectByBullet(100, 1, 0, 1, true, 0), 5);
    EXPECT_EQ(M().PlayEffect(100, nullptr, nullptr, false), -1);
    EXPECT_EQ(M().PlayEffect(101, nullptr, nullptr, true), 6);
    // Another level brings nothing back.
    M().SetEffectLevel(OVEffectManager::EffectLevel_All);
    // The four are ids 3 to 6, played while the level was still none.
    EXPECT_EQ(M().CurrentEffectCount(), 4);
    EXPECT_EQ(M().PlayEffect(100, 0, 0), 7);
}

TEST_F(EffectGates, BulletAndPreviewPlaysHaveTheirOwnGates) {
    RegisterMain(1);
    M().MaxSkillEffectCount = 1;
    EXPECT_EQ(M().PlayEffectByBullet(100, 3, 0, 1, false, 1), 1);
    // The force argument of a bullet play lifts the level, as the level test shows, but not the
    // count: one effect is live and the limit is 1.
    EXPECT_EQ(M().PlayEffectByBullet(100, 3, 0, 1, true, 1), -1);  // forcing does not lift the count
    // The arguments differ from one another so that a mix-up would show: bullet 3, target 4, scale
    // 2 and audio caster 1 are each read back below.
    EXPECT_EQ(M().PlayEffectByBullet(101, 3, 4, 2, false, 1), 2);  // the record's flag does
    const OVEffect* e = M().GetEffect(2);
    EXPECT_EQ(e->BulletId, 3u);
    EXPECT_EQ(e->TargetId, 4u);
    EXPECT_EQ(e->AudioCasterId, 1u);
    EXPECT_EQ(e->ScaleModify, 2);
    EXPECT_FALSE(e->IsTeamEffect);
    EXPECT_EQ(M().PlayEffect(100, nullptr, nullptr, true), 3);  // previews skip the counts
    EXPECT_TRUE(M().GetEffect(3)->IsUIActor);
    EXPECT_TRUE(M().GetEffect(3)->IsUseUIModelLayer);
}

TEST_F(EffectGates, InstanceIdsWrapAndMinusOneIsSkippedAsARefusal) {
    M().SetLastInstanceIdForTests(2147483646);
    EXPECT_EQ(M().PlayEffect(101, 0, 0), 2147483647);
    // The counter wraps from the largest int to the smallest. The value is written as a
    // subtraction because 2147483648 is too large for an int literal.
    EXPECT_EQ(M().PlayEffect(101, 0, 0), -2147483647 - 1);
    M().SetLastInstanceIdForTests(-3);
    EXPECT_EQ(M().PlayEffect(101, 0, 0), -2);
    const int before = M().CurrentEffectCount();
    // The counter arrives at -1, which callers read as a refusal, so nothing is stored under it
    // and the count stays the same. The counter has still moved on: the next play gets 0, an
    // ordinary id.
    EXPECT_EQ(M().PlayEffect(101, 0, 0), -1);
    EXPECT_EQ(M().CurrentEffectCount(), before);
    EXPECT_EQ(M().GetEffect(-1), nullptr);
    EXPECT_EQ(M().PlayEffect(101, 0, 0), 0);
    EXPECT_NE(M().GetEffect(0), nullptr);
    // Asking for an id uses it up: this call takes 1, so the play after it gets 2.
    EXPECT_EQ(M().GetEffectId(), 1);
    EXPECT_EQ(M().PlayEffect(101, 0, 0), 2);
}

TEST_F(EffectGates, PostStepsOfThePlays) {
    M().MaxSkillEffectCount = 100;
    // The last argument is an angle in degrees: 90 gives a direction along x, compared with a
    // tolerance because the sine and cosine are rounded. With -90 and with 0 the direction stays
    // the zero vector.
    const int a = M().PlayEffect(100, 0, 0, 1, 0, {}, false, 0, 90);
    EXPECT_NEAR(M().GetEffect(a)->Dir.x, 1, 1e-6);
    EXPECT_NEAR(M().GetEffect(a)->Dir.z, 0, 1e-6);
    EXPECT_EQ(M().GetEffect(M().PlayEffect(100, 0, 0, 1, 0, {}, false, 0, -90))->Dir, engine::Vector3{});
    EXPECT_EQ(M().GetEffect(M().PlayEffect(100, 0, 0, 1, 0, {}, false, 0, 0))->Dir, engine::Vector3{});
    // The overloads differ in where the point goes: this one fills the target position only,
    // PlayHurtEffect the caster position, and the one with a target id and a single flag fills
    // both.
    const OVEffect* g = M().GetEffect(M().PlayEffect(100, 0, {1, 2, 3}, 0.5f, false, 0));
    EXPECT_EQ(g->TargetPos, (engine::Vector3{1, 2, 3}));
    EXPECT_EQ(g->CasterPos, engine::Vector3{});
    EXPECT_EQ(g->ScaleModify, 0.5f);
    const OVEffect* h = M().GetEffect(M().PlayHurtEffect(100, 0, 6, {4, 5, 6}));
    EXPECT_TRUE(h->IsHitEffect);
    EXPECT_EQ(h->CasterPos, (engine::Vector3{4, 5, 6}));
    EXPECT_EQ(h->AudioCasterId, 6u);
    const OVEffect* t = M().GetEffect(M().PlayEffect(100, 0, 6, {7, 8, 9}, false));
    EXPECT_EQ(t->CasterPos, (engine::Vector3{7, 8, 9}));
    EXPECT_EQ(t->TargetPos, (engine::Vector3{7, 8, 9}));
    const OVEffect* p = M().GetEffect(M().PlayEffect(100, 0, 6, {1, 1, 1}, 2, 0.5f, true, 3, false, true));
    EXPECT_TRUE(p->InPub);
    EXPECT_EQ(p->TargetPos, (engine::Vector3{1, 1, 1}));
    EXPECT_EQ(p->Speed, 3);
    EXPECT_EQ(p->DelayTime, 0.5f);
    EXPECT_EQ(p->CasterPos, engine::Vector3{});
}

TEST_F(EffectGates, DeadEffectsLeaveAtTheStartOfTheNextUpdate) {
    M().MaxSkillEffectCount = 100;
    const int id = M().PlayEffect(100, 0, 0);  // no sub-effect, no shake: dead at its first update
    const int loop = M().PlayEffect(10216, 0, 0);
    // An update first removes what is already dead and then steps the rest. The first one
    // therefore only marks the effect, which still counts, and the second takes it out.
    M().Update();
    ASSERT_NE(M().GetEffect(id), nullptr);
    EXPECT_TRUE(M().GetEffect(id)->Dead);
    EXPECT_EQ(M().CurrentEffectCount(), 2);
    M().Update();
    EXPECT_EQ(M().GetEffect(id), nullptr);
    EXPECT_NE(M().GetEffect(loop), nullptr);
    EXPECT_TRUE(M().IsLoopEffect(loop));
    // Stopped ids answer nothing.
    M().StopEffect(loop);
    // The second stop finds no such id and changes nothing; the queries after it answer false and
    // 0.
    M().StopEffect(loop);
    EXPECT_FALSE(M().IsLoopEffect(loop));
    EXPECT_EQ(M().GetEffectLife(loop), 0);
    EXPECT_EQ(M().CurrentEffectCount(), 0);
}

TEST_F(EffectGates, DeadEffectsLeaveTogetherAndTheRestKeepTheirOrder) {
    M().MaxSkillEffectCount = 100;
    for (int n : {3, 20}) {  // a few dead ones erased, many dead ones swept in one pass
        M().Release();
        std::vector<int> loops;
        // Dying and looping effects alternate, so every survivor has a dead neighbour and a
        // removal that swaps elements would upset the order.
        for (int i = 0; i < n; ++i) {
            M().PlayEffect(100, 0, 0);
            loops.push_back(M().PlayEffect(10216, 0, 0));
        }
        M().Update();
        M().Update();
        ASSERT_EQ(M().CurrentEffectCount(), n) << n;
        M().DumpCurrentEffect();
        const auto lines = tree.LogLinesWith("DumpCurrentEffect InstanceId:");
        ASSERT_GE(lines.size(), static_cast<std::size_t>(n));
        for (int k = 0; k < n; ++k) {
            // The log keeps the dump of the first round, so the lines are counted from the end: in
            // the second round there are 3 + 20 lines, and line k of this dump is at 3 + k.
            const std::string& line = lines[lines.size() - n + k];
            // The space after the number keeps id 1 from matching 12.
            EXPECT_NE(line.find("InstanceId: " + std::to_string(loops[k]) + " "), std::string::npos) << line;
        }
        // A play after the sweep goes behind the survivors.
        const int later = M().PlayEffect(10216, 0, 0);
        EXPECT_EQ(M().GetEffect(later)->EffectData()->Id, 10216);
    }
}

TEST_F(EffectGates, AWalkToleratesPlaysAndStopsMadeDuringIt) {
    M().MaxSkillEffectCount = 100;
    for (int i = 0; i < 6; ++i) M().PlayEffect(10216, 0, 0);
    std::vector<std::int32_t> stepped;
    std::int32_t played = 0;
    // The hook runs as each effect's step begins, inside the manager's walk, so what it plays and
    // stops changes the table being walked.
    M().SetStepHookForTests([&](OVEffect& e) {
        // Which instance this is: the one whose object the table holds.
        std::int32_t id = 0;
        // Ids go up to 7: the six plays before the walk and the one made during it. The lookup
        // comes before the stops, so effect 2 still finds itself.
        for (std::int32_t k = 1; k <= 7; ++k)
            if (M().GetEffect(k) == &e) id = k;
        stepped.push_back(id);
        if (id == 2) {
            M().StopEffect(2);                     // itself: its step still runs on a live object
            M().StopEffect(4);                     // a later one: not stepped
            played = M().PlayEffect(10216, 0, 0);  // a new one: stepped from the next frame
        }
        if (id == 5) M().SetEffectLevel(OVEffectManager::EffectLevel_None);  // everything goes
    });
    M().Update();
    // 4 was stopped before its turn, 6 went with the release made at 5, and 7 was played during
    // the walk, so none of them is stepped.
    EXPECT_EQ(stepped, (std::vector<std::int32_t>{1, 2, 3, 5}));
    EXPECT_EQ(played, 7);
    EXPECT_EQ(M().CurrentEffectCount(), 0);
    M().SetEffectLevel(OVEffectManager::EffectLevel_All);
    for (int i = 0; i < 3; ++i) M().PlayEffect(10216, 0, 0);
    stepped.clear();
    // A second walk after the interrupted one: three plain effects are each stepped once with all
    // three in the table, so nothing of the first walk lingers.
    M().SetStepHookForTests([&](OVEffect&) { stepped.push_back(M().CurrentEffectCount()); });
    M().Update();
    EXPECT_EQ(stepped, (std::vector<std::int32_t>{3, 3, 3}));
    // The hooks capture local variables by reference, so the last one has to be removed before
    // those go out of scope.
    M().SetStepHookForTests({});
}

TEST_F(EffectGates, StopsLinkedToAnActor) {
    M().MaxSkillEffectCount = 100;
    const int byCaster = M().PlayEffect(102, 7, 0);
    const int byTarget = M().PlayEffect(102, 0, 7);
    const int onDead = M().PlayEffect(103, 7, 0);
    const int unlinked = M().PlayEffect(100, 7, 7);
    M().StopEffectByActorId(7, true);  // only the record that stops on death
    EXPECT_EQ(M().GetEffect(onDead), nullptr);
    EXPECT_NE(M().GetEffect(byCaster), nullptr);
    // Actor 0 means no actor. Two of the effects have 0 as their caster or target, and they must
    // not be taken for its effects.
    M().StopEffectByActorId(0, false);
    EXPECT_EQ(M().CurrentEffectCount(), 3);
    M().StopEffectByActorId(7, false);
    EXPECT_EQ(M().GetEffect(byCaster), nullptr);
    EXPECT_EQ(M().GetEffect(byTarget), nullptr);
    EXPECT_NE(M().GetEffect(unlinked), nullptr);

    const int first = M().PlayEffect(102, 8, 0);
    const int second = M().PlayEffect(102, 0, 8);
    // Actor 0, record 0 and a record the actor has not played each stop nothing, which leaves the
    // unlinked effect and the two new ones.
    M().StopActorEffect(0, 102);
    M().StopActorEffect(8, 0);
    M().StopActorEffect(8, 100);
    EXPECT_EQ(M().CurrentEffectCount(), 3);
    M().StopActorEffect(8, 102);
    EXPECT_EQ(M().GetEffect(first), nullptr);
    // This stop goes by the caster alone: the effect that has actor 8 as its target stays,
    // although its record also stops by target.
    EXPECT_NE(M().GetEffect(second), nullptr);
}

TEST_F(EffectGates, ConfigurationQueries) {
    LoadXml(tree, Effect(1, 0, "<Instance><Type>Trace</Type><Path>a.bundle</Path></Instance>") +
                      Effect(2, 0,
                             "<Instance><Type>Trace</Type></Instance><Instance><Type>Trace</Type>"
                             "<TraceSpeed>4</TraceSpeed><StartDelay>0.5</StartDelay></Instance>"));
    EXPECT_EQ(M().GetEffectType(1), 2);
    EXPECT_EQ(M().GetEffectType(77), 0);
    EXPECT_EQ(M().GetEffectPath(1), "a.bundle");
    M().MaxSkillEffectCount = 100;
    float speed = -1, delay = -1;
    EXPECT_FALSE(M().IsFlyEffect(M().PlayEffect(1, 0, 0), speed, delay));
    // The first Trace sub-effect has no speed, so the search must go on to the second, whose speed
    // 4 and delay 0.5 are handed out.
    EXPECT_TRUE(M().IsFlyEffect(M().PlayEffect(2, 0, 0), speed, delay));
    EXPECT_EQ(speed, 4);
    EXPECT_EQ(delay, 0.5f);
    EXPECT_TRUE(M().GetEffect(2)->IsTrace());
    EXPECT_FALSE(M().IsFlyEffect(99, speed, delay));
}

TEST_F(EffectGates, DumpTextsAndTheBossMarkOfASelectedMonster) {
    RegisterMain(1);
    auto* monster = static_cast<OVActorMonster*>(
        OVActorManager::Instance().AddActor(2, EActorType::Monster, OVActor::EActorState::Normal));
    monster->MonsterType = OVActorMonster::EMonsterType_NormalMonster;
    // Selecting the monster plays the mark with the monster as its caster, while both limits are
    // still 0 and another actor is the local player, so the count limit does not hold it back.
    OVActorManager::Instance().SelectActor(2, false);
    const int mark = OVActorManager::Instance().SelectEffectId;
    ASSERT_EQ(mark, 1);
    M().MaxSkillEffectCount = 5;
    M().MaxTeamSkillEffectCount = 3;
    ASSERT_EQ(M().PlayEffect(100, 1, {1, 3, 2}, 1, false, 0), 2);
    ASSERT_EQ(M().PlayEffect(100, 1, 42, {-0.26f, 10.06f, 0}, true), 3);
    M().DumpCurrentEffect();
    const auto lines = tree.LogLinesWith("DumpCurrentEffect");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "INFO: DumpCurrentEffect Total Count: 3/5 Team Effect Count: 0/3");
    EXPECT_EQ(lines[1],
              "INFO: DumpCurrentEffect InstanceId: 1 ConfigId: 10216, CasterPos: (0.0, 0.0, 0.0), TargetPos: (0.0, "
              "0.0, 0.0), IsTeamEffect: False, Caster: 2 2, Target: 0 -1");
    // The number after an id is -1 when no such actor is registered, as for target 0 here and 42
    // in the next line. Coordinates are rounded to one decimal: -0.26 prints as -0.3 and 10.06 as
    // 10.1.
    EXPECT_EQ(lines[2],
              "INFO: DumpCurrentEffect InstanceId: 2 ConfigId: 100, CasterPos: (0.0, 0.0, 0.0), TargetPos: (1.0, "
              "3.0, 2.0), IsTeamEffect: False, Caster: 1 0, Target: 0 -1");
    EXPECT_EQ(lines[3],
              "INFO: DumpCurrentEffect InstanceId: 3 ConfigId: 100, CasterPos: (-0.3, 10.1, 0.0), TargetPos: (-0.3, "
              "10.1, 0.0), IsTeamEffect: False, Caster: 1 0, Target: 42 -1");
}

TEST_F(EffectGates, PlaysAndStopsMadeByTheScriptsDuringAPlayAreSafe) {
    // The team question runs script code in the middle of a play; it may stop and play effects.
    StartScripts(R"(
OVTeam = { isEffectCasterInTeam = function(id)
    if id == 5 then CS_StopEffect(1) CS_StopEffect(2) inner = CS_PlayEffect(100, 0, 0, 0, 1) end
    return false
end }
)");
    M().MaxSkillEffectCount = 100;
    EXPECT_EQ(M().PlayEffect(100, 0, 0), 1);
    EXPECT_EQ(M().PlayEffect(100, 0, 0), 2);
    // The inner play takes id 3 while the question is being answered, and the outer one gets 4, so
    // an id is drawn only after the scripts have replied. Caster 0 of the inner play puts no
    // further question.
    EXPECT_EQ(M().PlayEffect(100, 5, 0), 4);
    EXPECT_EQ(ovtest::ScriptTree::Global("inner"), "3");
    EXPECT_EQ(M().CurrentEffectCount(), 2);
    EXPECT_EQ(M().GetEffect(1), nullptr);
    EXPECT_NE(M().GetEffect(3), nullptr);
    EXPECT_NE(M().GetEffect(4), nullptr);
}

}  // namespace
