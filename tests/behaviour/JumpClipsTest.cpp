// The jump's clips on a model: a plain drop plays only the falling clip, a jump takes off over
// it, and the landing plays its clip while the take-off and falling clips stop.

#include <gtest/gtest.h>

#include "actors/OVActorEventManager.h"
#include "core/OVEventManager.h"
#include "tests/behaviour/ActionFixture.h"
#include "tests/support/FakeFloor.h"

namespace {

using W = engine::WrapMode;
using P = OVActorAnimation::AnimationPriority;

class JumpClips : public ovtest::ActionFixture {
protected:
    // The base fixture is set up first and torn down last, with the floor installed and removed in
    // between.
    void SetUp() override {
        ActionFixture::SetUp();
        ovtest::FakeFloor::Install(std::make_shared<ovtest::FakeFloor>(40, 40, 0.0f, 1));
        OVEventManager::Instance().DoEventUpdate();
    }
    void TearDown() override {
        ovtest::FakeFloor::Remove();
        ActionFixture::TearDown();
    }
    // Starts a jump without a direction from 2 above the ground and runs its first Update, so the
    // returned actor is already jumping and its first clips are chosen.
    OVActor* Jumper(std::uint32_t id, float speed) {
        OVActor* a = Make(id, EActorType::NPC);
        AddClip(a, "jump", 0.3f, W::Once);
        AddClip(a, "fall", 0.5f, W::Loop);
        AddClip(a, "drop", 0.3f, W::Once);
        a->SetPos({5, 2, 5});  // 2 above the ground
        auto* e = OVActorEventManager::poolJump.NewEvent();
        e->DirMode = true;
        e->StartSpeed = speed;
        a->PushEvent(e);
        a->Update();
        EXPECT_TRUE(a->IsJumping());
        return a;
    }
};

// With a gravity of 9.8 the drop takes about 0.64 s and the jump at speed 6 about 1.5 s, so the 40
// steps of 0.05 s are enough for each case.
TEST_F(JumpClips, TakeOffOnlyWithAStartSpeedFallingAlwaysAndTheLandingClipAtTheEnd) {
    struct Case {
        float speed;
        bool takeOff;
    } cases[] = {{0, false}, {6, true}, {3, true}};
    std::uint32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        OVActor* a = Jumper(id++, c.speed);
        EXPECT_EQ(Comp(a).IsPlaying("jump"), c.takeOff);
        if (c.takeOff) {
            EXPECT_EQ(Comp(a).GetState("jump")->layer, static_cast<int>(P::High));
        }
        // The falling clip runs from the first Update on, even while the actor rises. Its lower
        // layer lets the take-off clip cover it.
        ASSERT_TRUE(Comp(a).IsPlaying("fall"));
        EXPECT_EQ(Comp(a).GetState("fall")->layer, static_cast<int>(P::Lower));
        for (int i = 0; i < 40 && a->IsJumping(); ++i) Step(a, 0.05f);
        EXPECT_FALSE(a->IsJumping());
        // The loop stops in the step that lands, so the landing clip must have started in that
        // same step.
        EXPECT_TRUE(Comp(a).IsPlaying("drop"));
        EXPECT_FALSE(Comp(a).IsPlaying("fall"));
        EXPECT_FALSE(Comp(a).IsPlaying("jump"));
    }
}

}  // namespace
