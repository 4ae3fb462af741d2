// The local player's grass trail: every move step of the local player on no carrier adds a
// point with the configured role radius and speed 2; other kinds and a player on a carrier add
// none.

#include <gtest/gtest.h>

#include "core/OVInternalConfig.h"
#include "engine/core/Time.h"
#include "scene/OVGrassManager.h"
#include "tests/actors/ground/GroundFixture.h"

namespace {

using engine::Vector3;
using ovtest::GroundFixture;

class GrassTrail : public GroundFixture {
protected:
    void SetUp() override {
        GroundFixture::SetUp();
        OVGrassManager::Instance().ResetForTests();
        OVInternalConfig::Instance().GrassActorRoleRadius = 0.75f;
    }
    void TearDown() override {
        OVGrassManager::Instance().ResetForTests();
        GroundFixture::TearDown();
    }
    static const OVGrassManager::PointList* Trail(std::uint32_t id) {
        const auto& map = OVGrassManager::Instance().TrajectoryPoints();
        auto found = map.find(id);
        return found == map.end() ? nullptr : &found->second;
    }
};

TEST_F(GrassTrail, TheLocalPlayersMoveStepsLeavePointsOfTheRoleRadiusAndSpeedTwo) {
    Floor(40, 40, 0);  // the local player walks only where the floor map lets it
    OVActor* main = Add(6, EActorType::Main);
    main->NeedUpdateY = false;
    main->SetPos({1, 0, 1});
    main->MoveSpeed = 2;
    main->MoveTo({4, 0, 1}, EMoveType::Normal);
    for (int i = 0; i < 3; ++i) Step(0.1f, main);
    const OVGrassManager::PointList* trail = Trail(6);
    ASSERT_NE(trail, nullptr);
    ASSERT_EQ(trail->size(), 3u);
    for (std::size_t i = 0; i < trail->size(); ++i) {
        const auto& p = *(*trail)[i];
        EXPECT_EQ(p.Radius, 0.75f);
        EXPECT_EQ(p.Speed, 2.0f);
        EXPECT_NEAR(p.Pos.x, 1 + 0.2f * static_cast<float>(i + 1), 1e-5f);
        EXPECT_EQ(p.StartTime, p.RoundStartTime);
    }
    EXPECT_EQ(main->LastUpdateTrajectoryTime(), engine::Time::time());

    // On a carrier: no further points.
    main->IsOnCarrier = true;
    Step(0.1f, main);
    EXPECT_EQ(Trail(6)->size(), 3u);

    // Another kind walking: none.
    OVActor* npc = Add(7, EActorType::NPC);
    OVActor* other = Add(8, EActorType::Player);
    for (OVActor* a : {npc, other}) {
        a->SetPos({1, 0, 1});
        a->MoveSpeed = 2;
        a->MoveTo({4, 0, 1}, EMoveType::Normal);
    }
    for (int i = 0; i < 3; ++i) {
        Step(0.1f, npc);
        other->Update();
    }
    EXPECT_GT(npc->Pos().x, 1);
    EXPECT_GT(other->Pos().x, 1);
    EXPECT_EQ(Trail(7), nullptr);
    EXPECT_EQ(Trail(8), nullptr);
}

}  // namespace
