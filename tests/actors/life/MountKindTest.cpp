// Mounts with passengers, hugging, the monster's timed turn, obstacle and hit points, and the
// character-creation actor's replays.

#include <gtest/gtest.h>

#include "actors/OVActorCRPlayer.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorMonster.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "tests/actors/ActorModels.h"
#include "tests/support/FakeFloor.h"

namespace {

using S = OVStateBase;

// Fixture for the rider tests. It writes a rider model and two mount bundles into the test's
// assets. Rider brings in a player, the test calls Mount, and WaitMount then runs frames until the
// mount object exists. Horse and camel have the same child nodes, so a test can change mounts and
// still find the old mount point by name.
class Mounts : public ovtest::ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        WriteActorModel("rider", {.clips = {"idle", "ride", "run", "sit"}});
        WriteMount("horse");
        WriteMount("camel");
    }
    // Builds one bundle whose prefab is a root with an Animation and the two child nodes "seat"
    // and "back", which the tests pass as mount points.
    void WriteMount(const std::string& name) {
        const std::string file = "mount/" + name + ".bundle";
        engine::BundleWriter w(file);
        engine::PrefabNode root;
        root.name = name;
        // The two references are by name and resolve to the clips added to the same bundle further
        // down, so the names must match.
        root.components.push_back(
            {"Animation", {{"clips", {{{"$ref", "idle"}}, {{"$ref", "special"}}}}, {"playAutomatically", false}}});
        for (const char* seat : {"seat", "back"}) {
            engine::PrefabNode n;
            n.name = seat;
            // The first letter picks the place: "seat" goes to (0, 1, 0) and "back" to (0, 1.5,
            // -0.5). A further name starting with s would land on the seat's place.
            n.position = {0, seat[0] == 's' ? 1.0f : 1.5f, seat[0] == 's' ? 0.0f : -0.5f};
            root.children.push_back(n);
        }
        w.AddPrefab(name, root);
        w.AddAnimationClip("idle", 1, engine::WrapMode::Loop);
        w.AddAnimationClip("special", 1, engine::WrapMode::Once);
        Write(w, file);
    }
    OVActor* Rider(std::uint32_t id) { return Arrive(id, EActorType::Player, "rider"); }
    // The mount loads over several frames, so this steps up to 50 of them and stops as soon as the
    // object is there. ASSERT_TRUE returns from this helper only, not from the test that called
    // it.
    void WaitMount(OVActor* a) {
        for (int i = 0; i < 50 && !a->ActorMountObject; ++i) Frame();
        ASSERT_TRUE(a->ActorMountObject);
    }
};

TEST_F(Mounts, ARiderSitsUnderItsMountPointAtLocalZero) {
    OVActor* a = Rider(1);
    a->SetPos({3, 0, 4});
    a->Mount("mount/horse.bundle", "seat", "ride", "run", "", 1.5f, false, 0);
    WaitMount(a);
    engine::Transform* model = a->ActorObject->GetTransform();
    ASSERT_TRUE(model->parent());
    EXPECT_EQ(model->parent()->GetGameObject()->GetName(), "seat");
    EXPECT_EQ(model->localPosition(), (engine::Vector3{0, 0, 0}));
    // The scale argument ends up on the mount's transform, and the rider inherits it as a child.
    EXPECT_FLOAT_EQ(a->ActorMountObject->GetTransform()->localScale().x, 1.5f);
    a->Update();
    EXPECT_NEAR(a->ActorMountObject->GetTransform()->position().x, 3, 1e-5f);  // the mount carries the rider
    // The seat is offset only in y, so even at scale 1.5 the rider's x equals the mount's 3.
    EXPECT_NEAR(model->position().x, 3, 1e-5f);
}

// Mount compares the bundle file first: the same file again changes nothing, while a new file
// replaces the mount, and an empty point then means "keep the current one".
TEST_F(Mounts, TheSameMountTwiceIsIgnoredAndAnEmptyPointKeepsTheOld) {
    OVActor* a = Rider(2);
    a->Mount("mount/horse.bundle", "seat", "ride", "run", "", 1, false, 0);
    WaitMount(a);
    engine::GameObject* first = a->ActorMountObject.Get();
    // Point, action, scale and flag all differ from the first call, so a single one getting
    // through would show in the checks below.
    a->Mount("mount/horse.bundle", "back", "sit", "", "", 2, true, 0);
    EXPECT_EQ(a->ActorMountObject.Get(), first);
    EXPECT_EQ(a->MountPoint, "seat");
    EXPECT_EQ(a->MountAction, "ride");
    a->Mount("mount/camel.bundle", "", "sit", "", "", 1, false, 0);
    EXPECT_EQ(a->MountPoint, "seat");
    EXPECT_EQ(a->MountAction, "sit");
    EXPECT_FALSE(a->ActorMountObject);  // the old one went; the new one is loading
    WaitMount(a);
    // This works because the camel has a "seat" node too; the kept name is looked up afresh on the
    // new mount.
    EXPECT_EQ(a->ActorObject->GetTransform()->parent()->GetGameObject()->GetName(), "seat");
}

// An unknown point name is not fatal: the rider is parented to the mount's root instead, and the
// log names the missing point.
TEST_F(Mounts, AMissingMountPointSeatsOnTheRootWithAWarning) {
    OVActor* a = Rider(3);
    a->Mount("mount/horse.bundle", "saddle", "ride", "", "", 1, false, 0);
    WaitMount(a);
    EXPECT_EQ(a->ActorObject->GetTransform()->parent(), a->ActorMountObject->GetTransform());
    EXPECT_TRUE(Logged("Mount point saddle not found on mount"));
}

// Follows a passenger through the whole ride: registered in the driver's seat list, asking for a
// place before the mount has loaded, sharing the driver's mount object once it arrives, following
// the driver's position, and being detached when the driver unmounts.
TEST_F(Mounts, PassengersSeatedOnArrivalKeptSeatsAndUprightAfterUnMount) {
    OVActor* driver = Rider(10);
    OVActor* p1 = Rider(11);
    driver->Mount("mount/horse.bundle", "seat", "ride", "", "", 1, false, 0);
    // Makes three seats, each holding 0 for "empty". The seats must exist before SetPassenger,
    // which ignores an index outside the list.
    driver->SetDriverNum(3);
    driver->SetPassenger(0, 11);
    driver->SetPassenger(5, 12);  // no such seat
    EXPECT_EQ(driver->PassengerIdList, (std::vector<std::uint32_t>{11, 0, 0}));
    p1->MountAsPassenger(10, "back", "sit", "", "");  // before the mount model is there
    EXPECT_FALSE(p1->ActorMountObject);
    WaitMount(driver);
    ASSERT_EQ(p1->ActorMountObject.Get(), driver->ActorMountObject.Get());
    EXPECT_EQ(p1->ActorObject->GetTransform()->parent()->GetGameObject()->GetName(), "back");
    // Only the driver is moved; the passenger takes over that position in its own LateUpdate.
    driver->SetPos({5, 0, 5});
    p1->LateUpdate();
    EXPECT_EQ(p1->Pos(), driver->Pos());
    // Tilts the mount by 20 and 10 degrees, so a passenger that merely kept its world rotation
    // when detached would fail the upright checks on x and z. Yaw is left unchecked.
    driver->ActorMountObject->GetTransform()->SetLocalEulerAngles({20, 90, 10});
    driver->UnMount();
    // Unmounting empties the seats but keeps their number, so the list is still three long.
    EXPECT_EQ(driver->PassengerIdList, (std::vector<std::uint32_t>{0, 0, 0}));
    EXPECT_FALSE(p1->ActorObject->GetTransform()->parent());
    const engine::Vector3 e = p1->ActorObject->GetTransform()->eulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3f);
    EXPECT_NEAR(e.z, 0, 1e-3f);
    EXPECT_EQ(p1->MountDriverId, 10u);  // the scripts unmount passengers themselves
    driver->SetDriverNum(-2);
    EXPECT_TRUE(driver->PassengerIdList.empty());
}

// The hug is recorded on both sides, each actor holding the other's id. The hugged one looks at
// its hugger's Climb state in LateUpdate and hides or shows itself to match.
TEST_F(Mounts, AHuggedActorIsHiddenOnlyWhileItsHuggerClimbs) {
    OVActor* hugger = Rider(20);
    OVActor* kid = Rider(21);
    hugger->SetHugging(21);
    kid->SetHugged(20);
    kid->Update();
    kid->LateUpdate();
    EXPECT_FALSE(kid->IsHiddenByHugged);
    // Marking the state unfinished is enough to make the hugger count as climbing; no climb event
    // has to be run.
    hugger->ActorStates()->GetState(S::EStateType_Climb)->SetFinished(false);
    kid->LateUpdate();
    EXPECT_TRUE(kid->IsHiddenByHugged);
    EXPECT_EQ(kid->ActorObject->GetLayer(), 18);
    EXPECT_EQ(kid->ActorObject->GetTransform()->position(), hugger->ActorCarryPoint->position());
    hugger->ActorStates()->GetState(S::EStateType_Climb)->SetFinished(true);
    kid->LateUpdate();
    EXPECT_FALSE(kid->IsHiddenByHugged);
    EXPECT_EQ(kid->ActorObject->GetLayer(), 10);
}

// Fixture for tests of particular actor types. The wolf has a clip for each turning direction,
// which the timed turn needs.
class Kinds : public ovtest::ActorFixture {
protected:
    void SetUp() override {
        ActorFixture::SetUp();
        WriteActorModel("wolf", {.clips = {"idle", "turn_l", "turn_r"}});
    }
};

TEST_F(Kinds, TheTimedTurnGoesTheShortWayWithItsClip) {
    struct Case {
        float from, to;
        const char* clip;
        float seconds;
    };
    // From 350 to 10 the short way is +20 degrees across zero, so it turns right for 20 / 90 =
    // 0.22 s. From 40 to 10 it is -30, so it turns left for 0.33 s.
    const Case cases[] = {{350, 10, "turn_r", 20.0f / 90}, {40, 10, "turn_l", 30.0f / 90}};
    // Walkable ground, so the height hold places nothing a second time in a frame.
    ovtest::FakeFloor::Install(std::make_shared<ovtest::FakeFloor>(20, 20, 0, 1));
    std::uint32_t id = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        auto dirOf = [](float yaw) { return engine::Quaternion::Euler({0, yaw, 0}) * engine::Vector3::forward(); };
        auto* m = static_cast<OVActorMonster*>(
            OVActorManager::Instance().AddActor(++id, EActorType::Monster, OVActor::EActorState::Normal));
        m->TurnAroundSpeed = 90;
        m->TurnLeftAction = "turn_l";
        m->TurnRightAction = "turn_r";
        m->SetDir(dirOf(c.from));
        m->ModelFile = "actor/wolf.bundle";
        Load(m);  // the first facing after arrival is instant, whatever the turn speed
        EXPECT_NEAR(m->ActorObject->GetTransform()->eulerAngles().y, c.from, 0.01f);
        m->SetDir(dirOf(c.to));
        float t = 0;
        // A start time of 0 means no turn is running. The t == 0 part forces the first pass, and
        // the 1 s limit below ends the loop if the turn never does.
        while (m->StartTurnAroundTime() != 0 || t == 0) {
            Frame(0.02f);
            m->Update();
            t += 0.02f;
            if (t > 1) break;
        }
        // t grows in steps of 0.02, so a turn of 0.222 s is seen to end at 0.24. The tolerance is
        // one step and a little rounding.
        EXPECT_NEAR(t, c.seconds, 0.021f);
        EXPECT_EQ(m->TurnAction(), c.clip);
        EXPECT_NEAR(m->ActorObject->GetTransform()->eulerAngles().y, c.to, 0.01f);
    }
    // Undoes the Install above, so that the floor does not reach tests that run later.
    ovtest::FakeFloor::Remove();
}

TEST_F(Kinds, ADeadMonsterKeepsItsFacing) {
    auto* m = static_cast<OVActorMonster*>(Arrive(5, EActorType::Monster, "wolf"));
    m->Update();
    const float before = m->ActorObject->GetTransform()->eulerAngles().y;
    // Set before the new direction, so the Update that follows already sees a dead monster. The
    // direction (1, 0, 0) would be a yaw of 90.
    m->Dead = true;
    m->SetDir({1, 0, 0});
    m->Update();
    EXPECT_FLOAT_EQ(m->ActorObject->GetTransform()->eulerAngles().y, before);
}

TEST_F(Kinds, ObstacleRadiusAndHitPointsOnArrival) {
    OVActorMain::Instance().ColliderRadius = 0.3f;
    struct Case {
        float block, scale, radius;
    };
    // The radius is block / scale minus the main player's collider radius, never below zero: 2 / 2
    // - 0.3 = 0.7, and 0.2 / 1 - 0.3 = -0.1 becomes 0.
    const Case cases[] = {{2, 2, 0.7f}, {0.2f, 1, 0}};
    std::uint32_t id = 10;
    for (const Case& c : cases) {
        OVActor* a = OVActorManager::Instance().AddActor(++id, EActorType::Monster, OVActor::EActorState::Normal);
        // The parameters and the scale are set before the model loads, because the obstacle and
        // the hit points are made on arrival.
        a->RefreshActorMonsterParams(1, false, "", 0, true, true, 0, false, false, false, "", 0, 0, false, false, "",
                                     "", 0, false, 0, "", "", std::string("bao_point;wing"), false, false, c.block, 0,
                                     "");
        a->Scale = c.scale;
        a->ModelFile = "actor/wolf.bundle";
        Load(a);
        auto* obstacle = a->ActorObject->GetComponent<engine::NavMeshObstacle>();
        ASSERT_TRUE(obstacle);
        EXPECT_NEAR(obstacle->radius, c.radius, 1e-5f);
        EXPECT_TRUE(obstacle->carving);
        EXPECT_FLOAT_EQ(obstacle->carvingMoveThreshold, 0.5f);
        // The names are split at the semicolon and each keeps its slot. The model has no "wing",
        // so slot 1 is null, and the nearest-point search has to skip it.
        ASSERT_EQ(a->HitPoints.size(), 2u);
        EXPECT_TRUE(a->HitPoints[0]);
        EXPECT_FALSE(a->HitPoints[1]);
        EXPECT_EQ(a->GetNearestHitPoint({5, 5, 5}), a->HitPoints[0].Get());
    }
    OVActor* none = OVActorManager::Instance().AddActor(20, EActorType::Monster, OVActor::EActorState::Normal);
    // The text "null" stands for no hit points at all: the list stays empty instead of holding one
    // unfound name.
    static_cast<OVActorMonster*>(none)->HitPointNames = "null";
    none->ModelFile = "actor/wolf.bundle";
    Load(none);
    EXPECT_TRUE(none->HitPoints.empty());
    EXPECT_EQ(none->GetNearestHitPoint({}), nullptr);
    // Not a monster: nothing set, not even the shared fields.
    OVActor* npc = OVActorManager::Instance().AddActor(21, EActorType::NPC, OVActor::EActorState::Normal);
    npc->RefreshActorMonsterParams(1, true, "x", 0, true, true, 3, false, false, false, "", 0, 0, false, false, "", "",
                                   0, false, 0, "", "", std::nullopt, false, false, 0, 0, "");
    EXPECT_FLOAT_EQ(npc->NameHeight, 0);
    EXPECT_FALSE(npc->NeedBorn);
}

// Requests made before the model exists are stored by clip name, and the first one wins. The
// replay therefore uses Low even though High was asked for later; once the model is there, a call
// plays directly with its own priority, which shows as the layer.
TEST_F(Kinds, SetCRAnimationTwiceKeepsTheFirstValuesForReplays) {
    WriteActorModel("hero", {.clips = {"idle", "pose"}});
    auto* cr = static_cast<OVActorCRPlayer*>(
        OVActorManager::Instance().AddActor(30, EActorType::CRPlayer, OVActor::EActorState::Normal));
    ASSERT_TRUE(cr);
    using P = OVActorAnimation::AnimationPriority;
    cr->SetCRAnimation("pose", P::Low, engine::WrapMode::Loop);
    cr->SetCRAnimation("pose", P::High, engine::WrapMode::Once);
    ASSERT_EQ(cr->Animations().size(), 1u);
    EXPECT_EQ(cr->Animations().begin()->second.Priority, P::Low);
    cr->ModelFile = "actor/hero.bundle";
    Load(cr);
    cr->Update();  // the replay after the arrival
    EXPECT_FALSE(cr->PendingReplay());
    engine::AnimationState* s = cr->ActorAnimation->GetState("pose");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->layer, static_cast<int>(P::Low));
    cr->SetCRAnimation("pose", P::High, engine::WrapMode::Once);  // played with its own values
    EXPECT_EQ(s->layer, static_cast<int>(P::High));
}

}  // namespace

namespace {

TEST_F(Mounts, SeatCountsSeatsAndTheirLogLines) {
    OVActor* d = Rider(40);
    struct Case {
        int count;
        std::size_t length;
    };
    d->SetDriverNum(2);
    d->SetPassenger(1, 7);
    // With two seats only indexes 0 and 1 exist, so -1 and 2 are dropped and the list stays {0,
    // 7}.
    d->SetPassenger(-1, 8);
    d->SetPassenger(2, 9);
    EXPECT_EQ(d->PassengerIdList, (std::vector<std::uint32_t>{0, 7}));
    const Case cases[] = {{2, 2}, {3, 3}, {1, 1}, {0, 0}, {-4, 0}};
    for (const Case& c : cases) {
        // Puts an id in seat 0 first, so that the check proves SetDriverNum clears the seats even
        // when the count stays at 2. After the count of 0 there is no seat, and this call does
        // nothing.
        d->SetPassenger(0, 5);
        d->SetDriverNum(c.count);
        EXPECT_EQ(d->PassengerIdList, std::vector<std::uint32_t>(c.length, 0)) << c.count;
    }
    d->SetDriverNum(3);
    d->SetPassenger(2, 12);
    d->LogPassengerList();
    EXPECT_TRUE(Logged("Log PassengerIdList for driver 40"));
    const auto lines = OVLogManager::Instance().GetUILog()->GetLines();
    int passengerLines = 0;
    for (const auto& l : lines)
        if (l.find("passengerId : ") != std::string::npos) ++passengerLines;
    // Empty seats are logged as well: seats {0, 0, 12} give three lines.
    EXPECT_EQ(passengerLines, 3);
    EXPECT_TRUE(Logged("passengerId : 12"));
}

// An id of 0 means "nobody" and queues no event, while 3 queues one although this test has no
// actor with that id.
TEST_F(Mounts, SetHuggedWithZeroQueuesNothing) {
    OVActor* a = Rider(41);
    a->SetHugged(0);
    EXPECT_TRUE(a->ActorEvents()->Events().empty());
    a->SetHugged(3);
    EXPECT_EQ(a->ActorEvents()->Events().size(), 1u);
    a->PutDown();  // nothing carried: still back to idle
    EXPECT_FALSE(a->isCarryingObj());
    EXPECT_TRUE(a->ActorAnimation->IsPlaying(OVActorAnimation::AnimationType::Idle));
}

}  // namespace
