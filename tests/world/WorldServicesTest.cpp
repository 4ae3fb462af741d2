// The world's services: by default each is the manager a direct call would reach, an installed
// implementation receives the calls of the lower folders, and null gives the default back.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actors/OVActorBase.h"
#include "actors/OVActorMain.h"
#include "effects/OVEffectManager.h"
#include "world/OVWorld.h"

namespace {

// Turns the logged effect calls into text, in the order they arrive, so a test can compare a whole
// sequence at once. OVWorld is handed the object's address, so the object must stay alive until
// SetEffects replaces it. The overrides with empty bodies leave no entry in the log.
class RecordingEffects final : public OVEffectService {
public:
    std::vector<std::string> calls;

    std::int32_t PlayEffect(std::int32_t, std::uint32_t, std::uint32_t, float, float, const engine::Vector3&, bool,
                            std::uint32_t, float) override {
        return Played();
    }
    std::int32_t PlayEffect(std::int32_t, std::uint32_t, std::uint32_t) override { return Played(); }
    std::int32_t PlayEffect(std::int32_t, std::uint32_t, const engine::Vector3&, float, bool, float) override {
        return Played();
    }
    std::int32_t PlayEffect(std::int32_t, std::uint32_t, std::uint32_t, const engine::Vector3&, bool) override {
        return Played();
    }
    std::int32_t PlayEffect(std::int32_t, std::uint32_t, std::uint32_t, const engine::Vector3&, float, float, bool,
                            float, bool, bool) override {
        return Played();
    }
    void StopEffect(std::int32_t id) override { calls.push_back("StopEffect " + std::to_string(id)); }
    // The suffix appears only when onDead is true, so an entry without it also proves that the
    // flag was false.
    void StopEffectByActorId(std::uint32_t id, bool onDead) override {
        calls.push_back("StopEffectByActorId " + std::to_string(id) + (onDead ? " dead" : ""));
    }
    void StopActorEffect(std::uint32_t, std::int32_t) override {}
    void SetActorEffect(std::uint32_t id, bool visible) override {
        calls.push_back("SetActorEffect " + std::to_string(id) + (visible ? " shown" : " hidden"));
    }
    void SetParticleSystemEmission(std::int32_t, bool) override {}
    void SetEffectDir(std::int32_t, const engine::Vector3&) override {}
    void PlayAnimationByActor(std::uint32_t, const std::string&, int, int, float, float) override {}

private:
    // All five PlayEffect overloads end here, so an entry tells that an effect was requested, but
    // not through which overload or with which arguments.
    std::int32_t Played() {
        calls.push_back("PlayEffect");
        return ErrorEffectId;
    }
};

// Refuses movement through CanMoveActor; the other overrides do nothing or return null, false or a
// default value.
class StillCamera final : public OVCameraService {
public:
    engine::Camera* mainCamera() override { return nullptr; }
    engine::Camera* uiCamera() override { return nullptr; }
    bool CanMoveActor() const override { return false; }
    void OnSceneLoadFinish() override {}
    void StopCutScene() override {}
    bool IsCutScenePlaying() const override { return false; }
    void StartNewShake(std::shared_ptr<OVCameraShakeData>, const engine::Vector3&) override {}
    engine::Vector2 GetJoystickAxis() const override { return {}; }
    bool IsJoystickWork() const override { return false; }
};

class WorldServices : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so this runs even after a test body that
    // ended early, and no installed service carries over into the next test.
    ~WorldServices() override {
        OVWorld::SetEffects(nullptr);
        OVWorld::SetCamera(nullptr);
    }
};

TEST_F(WorldServices, TheEffectServiceIsTheEffectManagerUntilAnotherIsInstalled) {
    // Compares addresses, so it checks for the very same object; the cast gives both pointers the
    // interface type.
    EXPECT_EQ(&OVWorld::Effects(), static_cast<OVEffectService*>(&OVEffectManager::Instance()));

    RecordingEffects recording;
    OVWorld::SetEffects(&recording);
    OVActorBase actor;
    actor.Id = 7;
    actor.HideActorByLayer(true);
    actor.HideActorByLayer(false);
    actor.Reset();
    // Vector equality checks text, order and count together: HideActorByLayer(true) arrives as
    // visible false and gives "hidden", and one extra call would fail the comparison.
    EXPECT_EQ(recording.calls,
              (std::vector<std::string>{"SetActorEffect 7 hidden", "SetActorEffect 7 shown", "StopEffectByActorId 7"}));

    OVWorld::SetEffects(nullptr);
    EXPECT_EQ(&OVWorld::Effects(), static_cast<OVEffectService*>(&OVEffectManager::Instance()));
}

TEST_F(WorldServices, TheLocalPlayerAsksTheInstalledCameraWhetherItMayMove) {
    // Taken before the swap, so the last check needs no assumption about what the default camera
    // answers.
    const bool byDefault = OVActorMain::Instance().CanMove();
    StillCamera still;
    OVWorld::SetCamera(&still);
    EXPECT_FALSE(OVActorMain::Instance().CanMove());
    OVWorld::SetCamera(nullptr);
    EXPECT_EQ(OVActorMain::Instance().CanMove(), byDefault);
}

TEST_F(WorldServices, WithoutARegisteredLocalPlayerTheActorServiceHasNoPosition) {
    // Nonzero start values make a write visible: a failed lookup must leave the caller's vector
    // untouched, not cleared to zero.
    engine::Vector3 pos{1, 2, 3};
    EXPECT_FALSE(OVWorld::Actors().LocalPlayerPos(pos));
    EXPECT_EQ(pos, (engine::Vector3{1, 2, 3}));
}

}  // namespace
