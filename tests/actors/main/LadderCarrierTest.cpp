// The local player's goal on a ladder and its carrier notices: a path asked onto an entered
// ladder heads for the nearer end of the ladder's link; boarding and leaving a carrier tell the
// scripts the carrier's and the dock's design ids.

#include <gtest/gtest.h>

#include "engine/navigation/OffMeshLink.h"
#include "tests/actors/main/LocalPlayerFixture.h"
#include "tests/voxel/CarrierSupport.h"
#include "voxel/OVVoxelCarrier.h"
#include "voxel/OVVoxelDefine.h"
#include "voxel/OVVoxelMono.h"
#include "voxel/OVVoxelObject.h"

namespace {

using engine::Vector3;
using D = OVVoxelDefine;

constexpr std::int32_t kLadder = static_cast<std::int32_t>(D::VoxelDesignType::LADDER);
constexpr std::int32_t kDock = static_cast<std::int32_t>(D::VoxelDesignType::CARRIER_DOCK);

// What the floor's chunks answer: one object per design type, anywhere.
struct PlacedObjects final : OVVoxelFloorMap::Objects {
    // Keyed by design type, so placing a second object of the same type replaces the first.
    std::map<std::int32_t, std::shared_ptr<OVVoxelObject>> byType;
    std::optional<std::int32_t> GetChannelDesignID(float, float) const override { return std::nullopt; }
    void GetDynamicFootprints(std::vector<OVVoxelFloorMap::Footprint>&) const override {}
    // The position is ignored, so a lookup succeeds wherever the player or carrier stands; a type
    // with no entry gives null.
    std::shared_ptr<OVVoxelObject> GetVoxelByDesignType(float, float, std::int32_t type) const override {
        const auto it = byType.find(type);
        return it == byType.end() ? nullptr : it->second;
    }
};

// Builds the object from a serialized record, as a voxel of class OBJECT carrying the two design
// numbers. The cast gives null if the factory returns some other voxel class.
std::shared_ptr<OVVoxelObject> Placed(const std::string& name, std::int32_t designType, std::int32_t designId) {
    auto record = std::make_shared<OVSerialData>();
    record->classType = D::OBJECT;
    record->SetNumberValue(D::DESIGN_TYPE, designType);
    record->SetNumberValue(D::DESIGN_ID, designId);
    engine::GameObject* go = engine::GameObject::Create(name);
    return std::dynamic_pointer_cast<OVVoxelObject>(OVVoxelBase::CreateVoxelInst(go, record));
}

class LadderAndCarrier : public ovtest::LocalPlayerFixture {
protected:
    void SetUp() override {
        LocalPlayerFixture::SetUp();
        Floor();
        // Cells are half a unit wide, so index 18 spans 9 to 9.5 on both axes. The goal (9, 9.3)
        // used below falls inside it, since 9.3 * 2 = 18.6 truncates to 18. Bit 1 keeps the cell
        // walkable beside the ladder bit.
        floor->SetCell(18, 18, 0, 1 | D::VOXEL_MASK_LADDER);  // world (9, 9)
        InstallFloor();
        InstallMesh({{0, 10, 0, 10}});
        objects = std::make_shared<PlacedObjects>();
        floor->floor->SetObjects(objects);
    }
    // The link runs along z from 8.5 to 9.8 at x 9, so its two ends lie on either side of the
    // marked cell. Registering the ladder in the map is what lets the floor's lookup find it.
    std::shared_ptr<OVVoxelObject> Ladder() {
        auto ladder = Placed("ladder", kLadder, 7);
        auto* link = ladder->gameObject->AddComponent<engine::OffMeshLink>();
        engine::GameObject* foot = engine::GameObject::Create("foot", ladder->gameObject.Get());
        engine::GameObject* top = engine::GameObject::Create("top", ladder->gameObject.Get());
        foot->GetTransform()->SetPosition({9, 0, 8.5f});
        top->GetTransform()->SetPosition({9, 0, 9.8f});
        link->SetStartTransform(foot->GetTransform());
        link->SetEndTransform(top->GetTransform());
        objects->byType[kLadder] = ladder;
        return ladder;
    }
    // The floor is given this same instance, so a test can add or erase entries after SetUp and
    // the next lookup sees the change.
    std::shared_ptr<PlacedObjects> objects;
};

TEST_F(LadderAndCarrier, AGoalOnAnEnteredLadderBecomesTheNearerEndOfItsLink) {
    auto ladder = Ladder();
    OVActorMain& p = Player({1, 0, 1});
    // Not entered yet: the goal stands.
    ASSERT_TRUE(p.FindNavPathTo({9, 0, 9.3f}, false));
    ASSERT_NE(OneMove(p), nullptr);
    EXPECT_NEAR(OneMove(p)->TargetPos.z, 9.3f, 1e-3f);
    // OneMove expects exactly one queued Move, so the first request has to go before the second is
    // made.
    p.ActorEvents()->Release();

    // Entering is the only thing that changes between the two requests; the goal and the player's
    // position stay the same.
    ladder->DoEnter(false, false);
    ASSERT_TRUE(ladder->IsEntered());
    ASSERT_TRUE(p.FindNavPathTo({9, 0, 9.3f}, false));  // 0.8 from the foot, 0.5 from the top
    ASSERT_NE(OneMove(p), nullptr);
    EXPECT_NEAR(OneMove(p)->TargetPos.z, 9.8f, 1e-3f);
}

TEST_F(LadderAndCarrier, BoardingAndLeavingACarrierTellTheScriptsItsAndTheDocksIds) {
    OVActorMain& p = Player({5, 0, 5});
    objects->byType[kDock] = Placed("dock", kDock, 31);
    const ovtest::TestCarrier boat = ovtest::MakeCarrier("boat", {20, 0, 20}, 12, 2, 2, false);
    OVVoxelCarrier* carrier = boat.carrier;
    ClearCalls();
    p.SetOnNewCarrier(carrier);
    EXPECT_EQ(p.CurCarrier(), carrier);
    // Null means leaving. It carries no id, so the 12 in the second call has to come from the
    // carrier boarded before.
    p.SetOnNewCarrier(nullptr);
    // With the dock gone the lookup gives null, and the third call reports 0 as the dock's id.
    objects->byType.erase(kDock);
    p.SetOnNewCarrier(carrier);
    EXPECT_EQ(Calls(), "onCarrierEvent true 12 31,onCarrierEvent false 12 31,onCarrierEvent true 12 0");
}

}  // namespace
