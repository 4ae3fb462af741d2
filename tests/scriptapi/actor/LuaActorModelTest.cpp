// Actor methods that need a model or the behaviour states, on a bare interpreter with only the
// actor binding registered: model reloads only on a change, the hidden flag refreshes once,
// clips and the skill clip, the move type with a queued fast move, birth, and the clip speed
// that follows the step length.

#include <gtest/gtest.h>

#include <string>

#include "actors/OVActorEventManager.h"
#include "behaviour/OVStateMove.h"
#include "core/OVDefine.h"
#include "engine/animation/Animation.h"
#include "tests/actors/LuaActorFixture.h"

namespace {

// Calls actor methods from Lua on the handle h and checks the C++ actor behind it, or the values
// Lua gets back. Handle first brings an actor to the point where its model is loaded, so the tests
// start from a complete actor. Expected strings made with pack give the number of results, a colon
// and the values, which tells a lone false from false with a clip name.
class LuaActorModel : public ovtest::LuaActorFixture {
protected:
    std::string Eval(const std::string& expression) {
        Run("result = " + expression);
        lua_getglobal(L, "result");
        // lua_tostring gives null for booleans as well as nil, so a bare boolean would read "nil"
        // here; pack turns it into text first. The copy is taken before the pop because Lua's
        // pointer is only good while the value is on the stack.
        std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "nil";
        lua_pop(L, 1);
        return out;
    }
    // An arrived actor and its handle in the global `h`.
    OVActor* Handle(std::uint32_t id, EActorType type, OVActor::EActorState state = OVActor::EActorState::Normal) {
        WriteActorModel("a");
        OVActor* a = Arrive(id, type, "a", state);
        // The id is already registered, so this fetches the arrived actor and the type 0 does not
        // replace its own.
        Run("h = CS_AddActor(" + std::to_string(id) + ", 0, 0)");
        return a;
    }
};

TEST_F(LuaActorModel, SetModelFileReloadsOnlyOnAChange) {
    OVActor* a = Handle(1, EActorType::Monster);
    ASSERT_TRUE(a->ActorObject);
    // The object's address is the evidence: a reload would put another object in its place.
    engine::GameObject* model = a->ActorObject.Get();
    Run("h:SetModelFile('actor/a.bundle')");
    EXPECT_FALSE(a->NeedLoadModel());
    EXPECT_EQ(a->ActorObject.Get(), model);
    WriteActorModel("b");
    Run("h:SetModelFile('actor/b.bundle')");
    // The load may still be waiting or may already have begun, and either shows that the change
    // was noticed.
    EXPECT_TRUE(a->NeedLoadModel() || a->Loading);
    Load(a);
    EXPECT_EQ(a->ModelFileWithoutExtension(), "b");
}

TEST_F(LuaActorModel, HiddenRefreshesTheLayerOnlyOnAChange) {
    OVActor* a = Handle(1, EActorType::Monster);
    Run("h:CS_SetHidden(true)");
    EXPECT_EQ(a->ActorObject->GetLayer(), OVDefine::LayerHidden);
    // Layer 3 is a marker set behind the actor's back; a second refresh would overwrite it.
    a->ActorObject->SetLayer(3);
    Run("h:CS_SetHidden(true)");  // the same value: nothing
    EXPECT_EQ(a->ActorObject->GetLayer(), 3);
    Run("h:CS_SetHidden(false)");
    EXPECT_EQ(a->ActorObject->GetLayer(), a->GetLayer());
}

TEST_F(LuaActorModel, ClipsAndTheSkillClipClearedOnce) {
    OVActor* a = Handle(1, EActorType::Monster);
    EXPECT_EQ(Eval("pack(h:GetAnimationLength('run'))"), "1:0.5");
    EXPECT_EQ(Eval("pack(h:GetAnimationLength('nope'))"), "1:0");
    Run("h:PlayAnimation('run', 4, 2, 0)");
    EXPECT_EQ(Eval("pack(h:IsPlayingAnimation('run'))"), "1:true");
    // The name is set by hand, so no skill has to be cast for the query to find one.
    a->ActorAnimation->SkillAction = "run";
    EXPECT_EQ(Eval("pack(h:IsPlayingSkillAction())"), "2:true,run");
    Run("h:StopAnimation('run')");
    EXPECT_EQ(Eval("pack(h:IsPlayingAnimation('run'))"), "1:false");
    EXPECT_EQ(Eval("pack(h:IsPlayingSkillAction())"), "1:false");
    // The query has a side effect: finding that the named clip no longer plays, it also empties
    // the name.
    EXPECT_EQ(a->ActorAnimation->SkillAction, "");  // cleared by the first call
    EXPECT_EQ(Eval("pack(h:IsPlayingSkillAction())"), "1:false");
}

TEST_F(LuaActorModel, ADeadArrivalPlaysDead) {
    Handle(2, EActorType::Monster, OVActor::EActorState::Dead);
    EXPECT_EQ(Eval("pack(h:IsPlayingAnimation('dead'))"), "1:true");
    EXPECT_EQ(Eval("pack(h:GetAnimationLength('dead'))"), "1:1");
}

TEST_F(LuaActorModel, AQueuedFastMoveCountsBeforeTheMoveStateSeesIt) {
    OVActor* a = Handle(1, EActorType::NPC);
    EXPECT_EQ(Eval("pack(h:CS_GetMoveType())"), "1:0");
    auto* e = OVActorEventManager::poolMove.NewEvent();
    e->MoveType = EMoveType::FastMove;
    e->TargetPos = {3, 0, 3};
    a->PushEvent(e);
    // No update has run since the push, so the answer 3 comes from the queued event and not from
    // the move state.
    EXPECT_EQ(Eval("pack(h:CS_GetMoveType())"), "1:3");
    EXPECT_EQ(Eval("pack(h:HasEvent(2))"), "1:true");
    Run("h:StopMove()");  // drops queued moves
    EXPECT_EQ(Eval("pack(h:HasEvent(2))"), "1:false");
    EXPECT_EQ(Eval("pack(h:CS_GetMoveType())"), "1:0");
}

TEST_F(LuaActorModel, BornStartsTheBornStateOnceTheModelIsThere) {
    OVActor* a = Handle(1, EActorType::Monster);
    Run("h:Born()");
    // No update runs after Born either; with the model present the call itself enters the state.
    EXPECT_FALSE(a->ActorStates()->NeedBorn);  // consumed: the model is there
    EXPECT_TRUE(a->IsState(OVStateBase::EStateType_Born));
}

TEST_F(LuaActorModel, ClipSpeedFollowsMoveSpeedOverStepAndIgnoresNoStep) {
    OVActor* a = Handle(1, EActorType::Monster);
    Run("h:PlayAnimation('run', 3, 2, 0) h:SetMoveSpeed(3)");
    a->MoveStep = 2;
    Run("h:SetAnimationSpeed('run')");
    ASSERT_NE(a->ActorAnimation->GetState("run"), nullptr);
    // Move speed 3 over step length 2 gives 1.5.
    EXPECT_FLOAT_EQ(a->ActorAnimation->GetState("run")->speed, 1.5f);
    a->MoveStep = 0;
    Run("h:SetAnimationSpeed('run')");
    // A step of 0 cannot be divided by, so the clip keeps the 1.5 from before.
    EXPECT_FLOAT_EQ(a->ActorAnimation->GetState("run")->speed, 1.5f);
}

TEST_F(LuaActorModel, PositionImmediatelyMovesTheModel) {
    OVActor* a = Handle(1, EActorType::Monster);
    Run("h:SetPosImmediately(4, 5)");
    // Read without a frame in between: the call has to move the model's transform itself, not just
    // the actor's stored position.
    const engine::Vector3 p = a->ActorObject->GetTransform()->position();
    EXPECT_FLOAT_EQ(p.x, 4);
    EXPECT_FLOAT_EQ(p.z, 5);
    Run("h:SetModelVisible(false)");
    EXPECT_FALSE(a->ActorObject->ActiveSelf());
}

}  // namespace
