// The climb state on a ladder from a foot S = (5.25, 0, 5.25) to a top E = (5.25, 3, 7.25) (the
// ground is 3 high from z = 7.5 on): no
// input at the foot or the top height, climbing up past the top, starting down from the top
// landing, walking to the foot from behind it, and input straight across the ladder.

#include <gtest/gtest.h>

#include "actors/OVActorEventManager.h"
#include "behaviour/OVStateClimb.h"
#include "core/OVEventManager.h"
#include "tests/behaviour/ActionFixture.h"
#include "tests/behaviour/PlacedObjects.h"
#include "tests/support/FakeFloor.h"

namespace {

using S = OVStateBase;
using W = engine::WrapMode;
using engine::Vector3;

// Drives the climb state over a small ladder scene. A climb event starts the state with a
// direction and the ladder's link, then fixed 0.1 s steps move the actor until the climb ends or a
// step limit is reached. The direction is a level heading: kUp points along +z, from foot to top,
// and the state turns it into vertical movement.
const Vector3 kFoot{5.25f, 0, 5.25f};
const Vector3 kTop{5.25f, 3, 7.25f};
const Vector3 kUp{0, 0, 1};

class Climbs : public ovtest::ActionFixture {
protected:
    void SetUp() override {
        ActionFixture::SetUp();
        objects = std::make_shared<ovtest::PlacedObjects>();
        link = objects->AddLadder(4, 4, 7, 9, kFoot, kTop);
        auto f = std::make_shared<ovtest::FakeFloor>(40, 40, 0.0f, 1);
        // Cells are 0.5 wide, so z index 15 is where the ground rises at 7.5. The loops cover x 4
        // to 7 and z 4 to 9, the same area as the ladder placed above.
        for (int x = 8; x < 14; ++x)
            for (int z = 8; z < 18; ++z) f->SetCell(x, z, z < 15 ? 0.0f : 3.0f, 1 | OVVoxelDefine::VOXEL_MASK_LADDER);
        ovtest::FakeFloor::Install(f);
        f->floor->SetObjects(objects);
        OVEventManager::Instance().DoEventUpdate();
    }
    void TearDown() override {
        ovtest::FakeFloor::Remove();
        ActionFixture::TearDown();
    }

    // A climber at pos on the ladder with that input, its climb started.
    OVActor* Climber(Vector3 pos, Vector3 dir) {
        // A fresh id per call lets one test create several climbers.
        OVActor* a = Make(m_NextId++, EActorType::NPC);
        AddClip(a, "climb_up", 1, W::Loop);
        AddClip(a, "climb_idle", 1, W::Loop);
        a->SetPos(pos);
        auto* e = OVActorEventManager::poolClimb.NewEvent();
        e->Dir = dir;
        e->offMeshLink = link;
        a->PushEvent(e);
        // Update is called without Frame, so starting the climb does not advance the engine's
        // clock.
        a->Update();
        EXPECT_EQ(Climb(a).StartRuns(), 1);
        return a;
    }
    static OVStateClimb& Climb(OVActor* a) { return *a->ActorStates()->Get<OVStateClimb>(S::EStateType_Climb); }

    std::shared_ptr<ovtest::PlacedObjects> objects;
    engine::OffMeshLink* link = nullptr;
    std::uint32_t m_NextId = 1;
};

TEST_F(Climbs, WithoutInputTheClimbEndsAtTheFootAndAtTheTopHeightOnly) {
    // The two ends differ. The foot has a tolerance of 0.1, so 0.05 ends the climb, while 2.95 is
    // just as close to the top and keeps idling.
    struct Case {
        const char* name;
        float y;
        bool ends;
        bool idles;
    } cases[] = {
        {"within 0.1 of the foot", 0.05f, true, false},
        {"exactly at the top height", 3, true, false},
        {"half way up", 1.5f, false, true},
        {"just below the top", 2.95f, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OVActor* a = Climber({kFoot.x, c.y, kFoot.z}, {});
        Step(a);
        EXPECT_EQ(a->IsClimb(), !c.ends);
        EXPECT_EQ(Comp(a).IsPlaying("climb_idle"), c.idles);
        if (!c.ends) {
            EXPECT_FLOAT_EQ(a->Pos().y, c.y);
        }
    }
}

TEST_F(Climbs, ClimbingUpPastTheTopWalksOffToOneBeyondItAndEnds) {
    OVActor* a = Climber({kFoot.x, 2.5f, kFoot.z}, kUp);
    // Taken after Climber, whose Update has already run, so that only the coming step is measured.
    const float y0 = a->Pos().y;
    Step(a);
    EXPECT_NEAR(a->Pos().y - y0, 0.1f, 1e-4);  // climbing speed 1
    EXPECT_EQ(a->Pos().x, kFoot.x);
    EXPECT_EQ(a->Pos().z, kFoot.z);
    ASSERT_TRUE(Comp(a).IsPlaying("climb_up"));
    EXPECT_FLOAT_EQ(Comp(a).GetState("climb_up")->speed, 1);
    // The limit of 50 steps keeps a climb that does not end from hanging the test.
    for (int i = 0; i < 50 && a->IsClimb(); ++i) Step(a);
    EXPECT_FALSE(a->IsClimb());
    // One unit past the top along the heading: (5.25, 3, 8.25).
    EXPECT_EQ(a->Pos(), kTop + kUp);
    EXPECT_FALSE(Comp(a).IsPlaying("climb_up"));
}

TEST_F(Climbs, DownFromTheTopWalksAboveTheFootDropsAndDescendsToTheFoot) {
    OVActor* a = Climber({kFoot.x, 3, 8}, kUp * -1.0f);
    bool dropped = false;
    int descents = 0;
    float lastY = 3;
    for (int i = 0; i < 80 && a->IsClimb(); ++i) {
        Step(a);
        const Vector3 p = a->Pos();
        if (!dropped) {
            // The drop happens right above the foot and takes 0.2 off the height, from 3 to 2.8.
            // From there the actor goes straight down.
            if (p == Vector3{kFoot.x, kTop.y - 0.2f, kFoot.z}) {
                dropped = true;
            } else {
                EXPECT_FLOAT_EQ(p.y, 3) << i;  // walking on the top landing
            }
            lastY = p.y;
            continue;
        }
        // The step that ends the climb may be shorter than 0.1, so it is not measured.
        if (!a->IsClimb()) break;
        EXPECT_NEAR(lastY - p.y, 0.1f, 1e-4) << i;  // at the climbing speed
        // Going down plays the upward clip backwards.
        EXPECT_FLOAT_EQ(Comp(a).GetState("climb_up")->speed, -1);
        lastY = p.y;
        ++descents;
    }
    EXPECT_TRUE(dropped);
    // From 2.8 to the foot's tolerance of 0.1 takes about 27 steps of 0.1; 25 leaves room for the
    // unmeasured last one.
    EXPECT_GE(descents, 25);
    EXPECT_FALSE(a->IsClimb());
    EXPECT_LT(a->Pos().y, 0.15f);
}

TEST_F(Climbs, FromBehindTheFootTheClimberWalksToTheFootAndStops) {
    // The foot is 0.75 ahead. The input still points up the ladder, yet reaching the foot ends the
    // climb.
    OVActor* a = Climber({kFoot.x, 0, 4.5f}, kUp);
    for (int i = 0; i < 20 && a->IsClimb(); ++i) Step(a);
    EXPECT_FALSE(a->IsClimb());
    EXPECT_EQ(a->Pos(), kFoot);
}

TEST_F(Climbs, InputStraightAcrossTheLadderDoesNothing) {
    // (1, 0, 0) is at right angles to kUp, so it counts neither as up nor as down. Half way up,
    // that leaves the climb running in place.
    OVActor* a = Climber({kFoot.x, 1.5f, kFoot.z}, {1, 0, 0});
    for (int i = 0; i < 5; ++i) Step(a);
    EXPECT_TRUE(a->IsClimb());
    EXPECT_EQ(a->Pos(), (Vector3{kFoot.x, 1.5f, kFoot.z}));
    EXPECT_FALSE(Comp(a).IsPlaying("climb_up"));
}

}  // namespace
