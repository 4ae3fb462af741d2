// The scripts' mount, passenger, carry, hug and create-role methods on a bare interpreter with
// the actor binding registered; carried objects on the carry bone; lifting and putting down a
// movable object of the floor; the hugger's clips mirrored through the animation driver.

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "actors/OVActorCRPlayer.h"
#include "actors/OVCargoManager.h"
#include "behaviour/OVStateHug.h"
#include "engine/animation/Animation.h"
#include "tests/actors/LuaActorFixture.h"
#include "tests/support/FakeFloor.h"

namespace {

using S = OVStateBase;

class LifeScript : public ovtest::LuaActorFixture {
protected:
    void TearDown() override {
        // The cargo manager is a singleton, so cargo left by one test would show up in the Count()
        // of the next. It is released while the base fixture's world still stands.
        OVCargoManager::Instance().Release();
        LuaActorFixture::TearDown();
    }
    // Sends the expression through Lua's tostring and a global, then reads it back as text. The
    // expression must give at least one value, since tostring() without an argument is an error;
    // calls that may return nothing are wrapped in pack(). The text is copied before the pop, as
    // Lua's pointer is good only while the value is on the stack.
    std::string Eval(const std::string& expression) {
        Run("result = tostring(" + expression + ")");
        lua_getglobal(L, "result");
        std::string out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "nil";
        lua_pop(L, 1);
        return out;
    }
    void WriteMount(const std::string& name) {
        const std::string file = "mount/" + name + ".bundle";
        engine::BundleWriter w(file);
        engine::PrefabNode root;
        root.name = name;
        // The clips are referred to by name and added to the same bundle below. Automatic play is
        // off, so a clip that plays was asked for by the test.
        root.components.push_back(
            {"Animation", {{"clips", {{{"$ref", "idle"}}, {{"$ref", "gallop"}}}}, {"playAutomatically", false}}});
        engine::PrefabNode seat;
        seat.name = "seat";
        // The rider is expected at local position zero under this node, so the seat's own height
        // of 1 is what lifts it.
        seat.position = {0, 1, 0};
        root.children.push_back(seat);
        w.AddPrefab(name, root);
        w.AddAnimationClip("idle", 1, engine::WrapMode::Loop);
        w.AddAnimationClip("gallop", 1, engine::WrapMode::Loop);
        Write(w, file);
    }
    void WaitMount(OVActor* a) {
        // The mount arrives some frames after the request. When it does not come, the ASSERT
        // leaves this helper but not the calling test.
        for (int i = 0; i < 50 && !a->ActorMountObject; ++i) Frame();
        ASSERT_TRUE(a->ActorMountObject);
    }
};

// The 27 methods and what a dead handle (or a call with '.') gives, as pack() prints it.
struct DeadCase {
    const char* method;
    // Number of results, a colon, then the values: "1:false" is one result, "0:" is a call that
    // returned nothing at all.
    const char* dead;
};
const DeadCase kLifeDead[] = {
    {"CS_RaiseObject", "1:false"},
    {"CS_PutDownObject", "1:false"},
    {"CS_SetHugged", "0:"},
    {"CS_SetHugging", "0:"},
    {"CS_StopHug", "0:"},
    {"CS_StartHug", "0:"},
    {"CS_GetHuggingActorID", "1:0"},
    {"CS_GetHuggedActorID", "1:0"},
    {"CS_SetDriverId", "0:"},
    {"CS_SetDriverNum", "0:"},
    {"CS_SetPassengerId", "0:"},
    {"CS_LogPassengerList", "0:"},
    {"Mount", "0:"},
    {"UnMount", "0:"},
    {"MountAsPassenger", "0:"},
    {"ActorAttachMount", "0:"},
    {"IsMountPlayingAnim", "1:false"},
    {"PlayMountAnimation", "0:"},
    {"StopMountAnimation", "0:"},
    {"SetMountSpecialAction", "0:"},
    {"PickUp", "0:"},
    {"PutDown", "0:"},
    {"CancelPickUp", "0:"},
    {"SetCRAnimation", "0:"},
    {"SetCRFaceAnimation", "0:"},
    {"SetCRShowEffect", "0:"},
    {"PlayCRSound", "0:"},
};

TEST_F(LifeScript, EveryMethodGivesItsDeadResultOnADeadHandleAndWithADot) {
    // Keeps the table in step with the bound methods: whoever adds or drops a row has to change
    // the count on purpose.
    static_assert(std::size(kLifeDead) == 27);
    // Actor 900 is removed while the script keeps its handle, which gives the dead case. Actor 901
    // stays alive for the calls with a dot.
    Run("dead = CS_AddActor(900, 0, 0) CS_RemoveActor(900) live = CS_AddActor(901, 2, 0)");
    for (const DeadCase& c : kLifeDead) {
        const std::string m = c.method;
        EXPECT_EQ(Eval("pack(dead:" + m + "('1', 2, 3, 4))"), c.dead) << m << " on a dead handle";
        // With a dot no self is passed, so the number 2 lands where the handle should be. The
        // method has to notice that and give the same result as for a dead handle.
        EXPECT_EQ(Eval("pack(live." + m + "(2, 3, 4))"), c.dead) << m << " called with '.'";
    }
}

TEST_F(LifeScript, SeatsHugIdsAndTheDriverFromTheScripts) {
    WriteActorModel("a");
    OVActor* d = Handle("d", 10, EActorType::Player, "a");
    // Three seats have the indexes 0 to 2. Index 1 is filled, while 3 and -1 are out of range and
    // must be dropped without growing the list.
    Run("d:CS_SetDriverNum(3) d:CS_SetPassengerId(1, 77) d:CS_SetPassengerId(3, 5) d:CS_SetPassengerId(-1, 6)");
    EXPECT_EQ(d->PassengerIdList, (std::vector<std::uint32_t>{0, 77, 0}));
    Run("d:CS_SetDriverNum(3)");  // the same length: every seat cleared
    // Round brackets matter here: they make a vector of three zeros, whereas braces would make one
    // with the elements 3 and 0.
    EXPECT_EQ(d->PassengerIdList, (std::vector<std::uint32_t>(3, 0)));
    Run("d:CS_SetDriverNum(-2)");
    EXPECT_TRUE(d->PassengerIdList.empty());
    // The largest 32-bit unsigned value. It has to come through Lua's number type without turning
    // negative or being cut.
    Run("d:CS_SetDriverId(4294967295)");
    EXPECT_EQ(d->MountDriverId, 4294967295u);

    // Clearing a hugger that was not set queues nothing. Setting both ids below queues one event
    // in total.
    Run("d:CS_SetHugged(0)");
    EXPECT_TRUE(d->ActorEvents()->Events().empty());
    Run("d:CS_SetHugging(12) d:CS_SetHugged(13)");
    EXPECT_EQ(d->ActorEvents()->Events().size(), 1u);
    EXPECT_EQ(Eval("pack(d:CS_GetHuggingActorID(), d:CS_GetHuggedActorID())"), "2:12,13");
    Run("d:CS_SetHugged(0)");  // the hugger cleared, nothing more queued
    EXPECT_EQ(Eval("d:CS_GetHuggedActorID()"), "0");
    EXPECT_EQ(d->ActorEvents()->Events().size(), 1u);
    Run("d:CS_SetHugged(13)");
    Run("d:CS_StopHug()");
    EXPECT_EQ(Eval("pack(d:CS_GetHuggingActorID(), d:CS_GetHuggedActorID())"), "2:0,0");
}

TEST_F(LifeScript, MountFromTheScriptsSeatsTheRiderAndIgnoresTheSameMount) {
    WriteActorModel("rider", {.clips = {"idle", "ride", "run"}});
    WriteMount("horse");
    OVActor* a = Handle("r", 20, EActorType::Player, "rider");
    // The file, the point and the scale of 2 are checked below. The rider's model then hangs under
    // the seat once the mount has loaded.
    Run("r:Mount('mount/horse.bundle', 'seat', 'ride', 'run', '', 2, false, 0)");
    EXPECT_EQ(a->MountModelFile(), "mount/horse.bundle");
    EXPECT_FLOAT_EQ(a->MountScale(), 2);
    WaitMount(a);
    engine::GameObject* horse = a->ActorMountObject.Get();
    ASSERT_TRUE(a->ActorObject->GetTransform()->parent());
    EXPECT_EQ(a->ActorObject->GetTransform()->parent()->GetGameObject()->GetName(), "seat");
    EXPECT_EQ(a->ActorObject->GetTransform()->localPosition(), (engine::Vector3{0, 0, 0}));

    // The same file again with every other argument different. The whole call is ignored, not just
    // the loading: the mount object, the point and the battle flag all keep their first values.
    Run("r:Mount('mount/horse.bundle', 'other', 'x', '', '', 1, true, 0)");
    EXPECT_EQ(a->ActorMountObject.Get(), horse);
    EXPECT_EQ(a->MountPoint, "seat");
    EXPECT_FALSE(a->IsBattleDrive);

    EXPECT_EQ(Eval("r:IsMountPlayingAnim('gallop')"), "false");
    Run("r:PlayMountAnimation('gallop', 2, 1.5, '')");
    EXPECT_EQ(Eval("r:IsMountPlayingAnim('gallop')"), "true");
    EXPECT_EQ(a->ActorMountActionName, "gallop");
    // The third argument, 1.5, ends up as the speed of the clip's state.
    EXPECT_FLOAT_EQ(a->ActorMountAnimation->GetState("gallop")->speed, 1.5f);
    Run("r:StopMountAnimation('')");
    EXPECT_EQ(Eval("r:IsMountPlayingAnim('gallop')"), "false");
    EXPECT_TRUE(a->ActorMountActionName.empty());
    Run("r:SetMountSpecialAction(1)");
    EXPECT_TRUE(a->HasMountSpecialAction);

    // Unmounting undoes the three things that mounting set up: the mount object, the model file
    // and the rider's place under the seat.
    Run("r:UnMount()");
    EXPECT_FALSE(a->ActorMountObject);
    EXPECT_TRUE(a->MountModelFile().empty());
    EXPECT_FALSE(a->ActorObject->GetTransform()->parent());
}

TEST_F(LifeScript, APassengerWithAnEmptyPointStaysAsItWasAndOneWithAPointTakesTheDriversMount) {
    WriteActorModel("rider", {.clips = {"idle", "ride", "sit"}});
    WriteMount("horse");
    OVActor* d = Handle("d", 30, EActorType::Player, "rider");
    OVActor* p = Handle("p", 31, EActorType::Player, "rider");
    Run("d:Mount('mount/horse.bundle', 'seat', 'ride', '', '', 1, false, 0)");
    // The driver's mount has to be there first, since the passenger loads none of its own and
    // takes over the driver's object.
    WaitMount(d);
    Run("p:MountAsPassenger(30, '', 'sit', '', '')");
    EXPECT_EQ(p->MountDriverId, 0u);
    EXPECT_TRUE(p->MountAction.empty());
    EXPECT_FALSE(p->ActorMountObject);
    Run("p:CS_SetDriverId(30) p:ActorAttachMount()");
    // The same object and not a copy, so both actors point to one mount. The driver id is set
    // before the attach call because it tells whose mount to take.
    EXPECT_EQ(p->ActorMountObject.Get(), d->ActorMountObject.Get());
    // A passenger does not play clips on the shared mount.
    Run("p:PlayMountAnimation('gallop', 0, 1, '')");
    EXPECT_EQ(Eval("p:IsMountPlayingAnim('gallop')"), "false");
}

TEST_F(LifeScript, CreateRoleRowsReachOnlyTheCreateRoleActor) {
    WriteActorModel("a", {.clips = {"idle", "pose"}});
    OVActor* plain = Handle("m", 40, EActorType::Monster, "a");
    // AddActor hands out the base type. The dynamic_cast also proves that the CRPlayer kind really
    // creates this class.
    auto* cr = dynamic_cast<OVActorCRPlayer*>(Handle("cr", 41, EActorType::CRPlayer, "a"));
    ASSERT_NE(cr, nullptr);
    // The rows exist on every actor's handle, so a monster may be asked. For it the calls pass
    // without an effect, and "pose" does not play even though its model has the clip.
    Run("m:SetCRAnimation('pose', 3, 2) m:SetCRShowEffect(5) m:SetCRFaceAnimation('smile', 1, 1) m:PlayCRSound('x')");
    EXPECT_FALSE(plain->ActorAnimation->IsPlaying("pose"));
    // The second row for "pose" does not replace the first: one entry remains, with priority 3 and
    // not 1.
    Run("cr:SetCRAnimation('pose', 3, 2) cr:SetCRAnimation('pose', 1, 1) cr:SetCRFaceAnimation('smile', 1, 1)");
    ASSERT_EQ(cr->Animations().size(), 1u);
    EXPECT_EQ(cr->Animations().begin()->second.Priority, OVActorAnimation::AnimationPriority(3));
    EXPECT_EQ(cr->FaceAnimations().size(), 1u);
    EXPECT_TRUE(cr->ActorAnimation->IsPlaying("pose"));
}

// ---- carried objects ------------------------------------------------------------------------

class Carrying : public LifeScript {
protected:
    void SetUp() override {
        LifeScript::SetUp();
        // A model with the right hand's carry bone, and the box that is carried.
        engine::BundleWriter w("actor/porter.bundle");
        // Each name becomes the child of the one before it, so the carry point sits ten levels
        // below the root, under the right hand.
        engine::PrefabNode root =
            Chain("porter", {"Bip01", "Bip01 Pelvis", "Bip01 Spine", "Bip01 Spine1", "Bip01 Neck", "Bip01 R Clavicle",
                             "Bip01 R UpperArm", "Bip01 R Forearm", "Bip01 R Hand", "carry_point"});
        root.components.push_back(
            {"Animation", {{"clips", {{{"$ref", "idle"}}, {{"$ref", "run"}}}}, {"playAutomatically", false}}});
        w.AddPrefab("porter", root);
        w.AddAnimationClip("idle", 1, engine::WrapMode::Loop);
        w.AddAnimationClip("run", 1, engine::WrapMode::Loop);
        Write(w, "actor/porter.bundle");
        engine::BundleWriter box("cargo/box.bundle");
        engine::PrefabNode b;
        b.name = "box";
        box.AddPrefab("box", b);
        Write(box, "cargo/box.bundle");
    }
    // Builds a line of nodes, moving down into the child just added. Each node gets one child, so
    // no vector grows after a pointer into it was taken, and the pointer is no longer used once
    // the root is returned.
    static engine::PrefabNode Chain(const std::string& name, const std::vector<std::string>& bones) {
        engine::PrefabNode root;
        root.name = name;
        engine::PrefabNode* at = &root;
        for (const std::string& bone : bones) {
            engine::PrefabNode n;
            n.name = bone;
            at->children.push_back(n);
            at = &at->children.back();
        }
        return root;
    }
    // Looks the cargo up by the id the actor holds, so it is of use only while the actor carries
    // something. After a put-down, search by an id saved earlier.
    OVCargo* Cargo(OVActor* a) { return OVCargoManager::Instance().Find(a->m_CurPickUpObj); }
    void WaitCargo(OVCargo* c) {
        for (int i = 0; i < 50 && !c->ModelObj(); ++i) Frame();
        ASSERT_TRUE(c->ModelObj());
    }
};

TEST_F(Carrying, PickUpHangsTheCargoOnTheCarryBoneAndPutDownLaysItDown) {
    OVActor* a = Handle("a", 50, EActorType::Player, "porter");
    Run("a:PickUp('cargo/box.bundle', 2)");
    EXPECT_TRUE(a->isCarryingObj());
    OVCargo* cargo = Cargo(a);
    ASSERT_NE(cargo, nullptr);
    WaitCargo(cargo);
    ASSERT_TRUE(cargo->ModelObj()->GetTransform()->parent());
    EXPECT_EQ(cargo->ModelObj()->GetTransform()->parent()->GetGameObject()->GetName(), "carry_point");
    // Saved before the put-down, because the actor lets go of the cargo there while the manager
    // still knows it by this id.
    const std::int32_t id = a->m_CurPickUpObj;

    // Another clip is started first, so that "idle" afterwards proves that the put-down switched
    // the animation.
    a->ActorAnimation->PlayAnimation("run", OVActorAnimation::AnimationPriority::Lower, engine::WrapMode::Loop, false);
    Run("a:PutDown()");
    EXPECT_FALSE(a->isCarryingObj());
    EXPECT_TRUE(a->ActorAnimation->IsPlaying("idle"));
    OVCargo* down = OVCargoManager::Instance().Find(id);
    ASSERT_NE(down, nullptr);  // it lies on the ground for its delay
    EXPECT_EQ(down->CurState(), OVCargo::State::OnTheGround);
    EXPECT_FALSE(down->ModelObj()->GetTransform()->parent());
}

TEST_F(Carrying, CancelPickUpDestroysTheCargoAtOnceAndNoModelMeansNoCargo) {
    OVActor* a = Handle("a", 51, EActorType::Player, "porter");
    Run("a:PickUp('cargo/box.bundle', 2)");
    OVCargo* cargo = Cargo(a);
    ASSERT_NE(cargo, nullptr);
    WaitCargo(cargo);
    // A Ref turns false when its object is destroyed. It is taken before the cancel because the
    // cargo pointer must not be used afterwards, and the check on the model waits for a frame to
    // pass.
    engine::Ref<engine::GameObject> model = cargo->ModelObj();
    Run("a:CancelPickUp()");
    EXPECT_FALSE(a->isCarryingObj());
    EXPECT_EQ(OVCargoManager::Instance().Count(), 0);
    Frame();
    EXPECT_FALSE(model);
    EXPECT_TRUE(a->ActorAnimation->IsPlaying("idle"));

    // Without a model object the three rows do nothing.
    OVActorManager::Instance().AddActor(52, EActorType::Player, OVActor::EActorState::Normal);
    Run("b = CS_AddActor(52, 0, 0) b:PickUp('cargo/box.bundle', 1)");
    EXPECT_EQ(OVCargoManager::Instance().Count(), 0);
}

// ---- movable objects of the floor -----------------------------------------------------------

// Movable objects by design id: raised ones are off the floor until put down on a cell.
class Moveables : public OVVoxelFloorMap::Objects {
public:
    std::optional<std::int32_t> GetChannelDesignID(float, float) const override { return std::nullopt; }
    void GetDynamicFootprints(std::vector<OVVoxelFloorMap::Footprint>&) const override {}
    // An unknown id is refused without touching the sets. The interface's methods are const, hence
    // the mutable members below.
    bool RaiseMoveable(std::int32_t id) const override {
        if (!ids.contains(id)) return false;
        raised.insert(id);
        return true;
    }
    // Does not ask whether the object was raised; it records the place it is given. That a
    // put-down needs a raised object is checked by the actor, as the test below shows.
    bool PutDownMoveable(std::int32_t id, std::int32_t x, std::int32_t z) const override {
        if (!ids.contains(id)) return false;
        raised.erase(id);
        placed[id] = {x, z};
        return true;
    }
    std::set<std::int32_t> ids;
    mutable std::set<std::int32_t> raised;
    mutable std::map<std::int32_t, std::pair<int, int>> placed;
};

TEST_F(LifeScript, RaiseAndPutDownAMovableObjectOnSafeCellsOnly) {
    WriteActorModel("a");
    OVActor* a = Handle("a", 60, EActorType::Player, "a");
    EXPECT_EQ(Eval("a:CS_RaiseObject(7)"), "false");  // no floor yet
    auto fake = std::make_shared<ovtest::FakeFloor>(20, 20, 0, 1);
    fake->SetCell(6, 6, 0, 3);   // walkable slope: not safe
    fake->SetCell(8, 8, 0, 65);  // walkable water: safe
    ovtest::FakeFloor::Install(fake);
    auto objects = std::make_shared<Moveables>();
    objects->ids = {7};
    fake->floor->SetObjects(objects);

    EXPECT_EQ(Eval("a:CS_PutDownObject(1, 1)"), "false");  // nothing raised
    EXPECT_EQ(Eval("a:CS_RaiseObject(8)"), "false");       // no such object
    EXPECT_EQ(a->RaisedObject, 0);
    EXPECT_EQ(Eval("a:CS_RaiseObject(7)"), "true");
    EXPECT_EQ(a->RaisedObject, 7);
    EXPECT_TRUE(objects->raised.contains(7));
    // Cells are half a unit wide: 3.2 / 0.5 = 6.4 and 3.4 / 0.5 = 6.8, so both fall in cell (6,
    // 6).
    EXPECT_EQ(Eval("a:CS_PutDownObject(3.2, 3.4)"), "false");  // the slope cell
    // In Lua 0/0 is NaN, and 1e30 on the next line is far beyond any 32-bit integer. Converting
    // either to an integer is undefined in C++, so they have to be turned down before a cell is
    // worked out.
    EXPECT_EQ(Eval("a:CS_PutDownObject(0/0, 1)"), "false");
    EXPECT_EQ(Eval("a:CS_PutDownObject(1e30, 1)"), "false");
    // The refused attempts leave the object in the actor's hands, so a later try on a good cell
    // can still succeed.
    EXPECT_EQ(a->RaisedObject, 7);
    EXPECT_EQ(Eval("a:CS_PutDownObject(4.3, 4.2)"), "true");  // the water cell
    EXPECT_EQ(a->RaisedObject, 0);
    // 4.3 and 4.2 fall in floor cell (8, 8), but the objects are told whole units, (4, 4).
    EXPECT_EQ(objects->placed.at(7), (std::pair<int, int>{4, 4}));
    ovtest::FakeFloor::Remove();
}

// ---- hug mirroring --------------------------------------------------------------------------

TEST_F(LifeScript, TheHuggersClipsReachTheHuggedActorThroughTheAnimationDriver) {
    WriteActorModel("a", {.clips = {"idle", "bao_idle", "bao_idle1", "wave", "wave1"}});
    OVActor* hugger = Handle("g", 70, EActorType::Player, "a");
    OVActor* kid = Handle("k", 71, EActorType::Player, "a");
    Run("g:CS_SetHugging(71) k:CS_SetHugged(70) g:CS_StartHug()");
    // The hug is queued as an event. This update takes it up and starts the state.
    kid->Update();
    ASSERT_TRUE(kid->IsState(S::EStateType_Hug));
    hugger->ActorAnimation->PlayAnimation("wave", OVActorAnimation::AnimationPriority::Normal, engine::WrapMode::Loop,
                                          false);
    // The hugged actor plays the clip's name with a 1 added: "wave" on the hugger gives "wave1"
    // here. The model therefore needs both clips.
    EXPECT_TRUE(kid->ActorAnimation->IsPlaying("wave1"));
    // Two actors set to hug each other mirror once: the mirrored clip is not handed back, which
    // would echo between them until the stack ran out.
    Run("k:CS_SetHugging(70) g:CS_SetHugged(71)");
    hugger->Update();
    ASSERT_TRUE(hugger->IsState(S::EStateType_Hug));
    hugger->ActorAnimation->PlayAnimation("wave", OVActorAnimation::AnimationPriority::Normal, engine::WrapMode::Loop,
                                          false);
    EXPECT_TRUE(kid->ActorAnimation->IsPlaying("wave1"));
    // An empty queue on the hugger shows that nothing came back from the kid.
    EXPECT_TRUE(hugger->ActorStates()->Get<OVStateHug>(S::EStateType_Hug)->Queued().empty());
    Run("g:CS_StopHug() k:CS_StopHug()");
    EXPECT_FALSE(kid->IsState(S::EStateType_Hug));
}

}  // namespace
