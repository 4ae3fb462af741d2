// Actors the scripts add while a cutscene plays: the cutscene hid the world's actors when it
// started, and a monster whose model arrives later hides itself until the cutscene stops.

#include <gtest/gtest.h>

#include <string>

#include "actors/OVActorManager.h"
#include "core/OVDefine.h"
#include "engine/assets/Prefab.h"
#include "tests/camera/cutscene/CutSceneFixture.h"

namespace {

using ovtest::ScriptTree;
using State = OVCutSceneManager::ETimelineState;
using json = nlohmann::json;

// The actors' per-frame and after-frame steps, as the main loop runs them.
class ActorsDriver : public engine::Behaviour {
public:
    void Update() override { OVActorManager::Instance().Update(); }
    void LateUpdate() override { OVActorManager::Instance().LateUpdate(); }
};

class ActorsInCutscene : public ovtest::CutSceneTest {
protected:
    void SetUp() override {
        CutSceneTest::SetUp();
        engine::GameObject::Create("actors")->AddComponent<ActorsDriver>();
        engine::BundleWriter w("actor/m.bundle");
        engine::PrefabNode root;
        root.name = "m";
        w.AddPrefab("m", root);
        tree.dir.MakeDir("actor");
        std::string error;
        ASSERT_TRUE(w.Write(tree.dir.Join("actor/m.bundle"), error)) << error;
        // Three seconds of a camera group.
        WriteCutscene(
            "t", {Group("Cam", {Track("Animation", "rig", {ClipAt(0, 3)})})},
            {Binding("Cam", EBindingObjectType::Camera,
                     {{"ObjectPath", "cam1"}, {"TrackDatas", {{{"TrackName", "rig"}, {"TrackType", "Animation"}}}}})});
    }
    void TearDown() override {
        OVActorManager::Instance().Release();
        CutSceneTest::TearDown();
    }

    // An actor of that kind added by the scripts with the model "m", stepped until it is there.
    OVActor* Add(std::uint32_t id, EActorType type) {
        ScriptTree::Run("local a = CS_AddActor(" + std::to_string(id) + ", " + std::to_string(static_cast<int>(type)) +
                        ", 0) a:SetModelFile('actor/m.bundle')");
        OVActor* a = OVActorManager::Instance().FindActor(id);
        for (int i = 0; a && i < 20 && !a->ActorObject; ++i) Frame();
        return a && a->ActorObject ? a : nullptr;
    }
};

TEST_F(ActorsInCutscene, AMonsterArrivingWhileItPlaysIsHiddenUntilItStops) {
    mgr().Load("t");
    ASSERT_TRUE(FramesUntil(State::Playing));
    OVActor* monster = Add(600, EActorType::Monster);
    OVActor* npc = Add(601, EActorType::NPC);
    ASSERT_TRUE(monster && npc);
    ASSERT_EQ(mgr().State(), State::Playing);
    EXPECT_EQ(monster->ActorObject->GetLayer(), OVDefine::LayerHidden);
    EXPECT_EQ(npc->ActorObject->GetLayer(), OVDefine::LayerPlayer);  // only monsters hide themselves

    mgr().Stop();
    EXPECT_EQ(monster->ActorObject->GetLayer(), OVDefine::LayerMonster);
    OVActor* later = Add(602, EActorType::Monster);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->ActorObject->GetLayer(), OVDefine::LayerMonster);
}

}  // namespace
