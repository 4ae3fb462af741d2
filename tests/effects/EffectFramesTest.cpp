// Effects placed in the frames of the booted client's main loop: a Follow effect bound to the
// body of a scripted actor follows the bone and turns with the actor whatever changed between two
// frames, a Stand effect keeps the direction the scripts gave it, and the after-frame step places
// every effect live in the frame whatever was played or stopped before it. The placement keeps
// what it worked out for one frame for the next (the bone, the look rotation of a direction, the
// list of live effects), so every row checks the frame's result against the engine's own answer
// for that frame, bit for bit.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "actors/OVActorManager.h"
#include "effects/OVEffect.h"
#include "effects/OVEffectManager.h"
#include "actors/OVActorAnimation.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "lualib/LuaApi.h"
#include "resources/OVGameObjectPoolManager.h"
#include "script/OVLuaScripteManager.h"
#include "tests/support/ClientHarness.h"

namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Vector3;

// The key that ties a record to its object: Record writes it as the sub-effect's Path, and Play
// and PlayAt put an object into the pool under it, so the play that follows finds one waiting.
constexpr const char* kPath = "effect/x.bundle";
constexpr std::uint32_t kCaster = 7;

// Compares the raw bytes, which is stricter than ==: 0.0f and -0.0f differ, and a NaN equals
// itself. T has to be trivially copyable and free of padding, as the float structs passed in are.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The rotation the engine's own steps give an object placed like `like` was before the frame
// (same parent, same local rotation): SetForward to dir, then the extra steps.
Quaternion Faced(const engine::Transform& like, const Quaternion& localBefore, const Vector3& dir,
                 const std::function<void(engine::Transform&)>& then = {}) {
    // A root object has no parent transform, so the null case puts the probe at the root as well.
    GameObject* parent = like.parent() ? like.parent()->GetGameObject() : nullptr;
    GameObject* probe = GameObject::Create("probe", parent);
    engine::Transform* t = probe->GetTransform();
    // The starting rotation matters when dir is too short to turn to: what SetForward then leaves
    // is built on the rotation the object had before, so the probe has to begin from the same one.
    t->SetLocalRotation(localBefore);
    t->SetForward(dir);
    if (then) then(*t);
    const Quaternion q = t->rotation();
    // Destroyed at once, so that no probe stays behind among the parent's children for later
    // lookups and frames.
    engine::Object::DestroyImmediate(probe);
    return q;
}

// Boots a whole client on a small effect configuration and gives it one scripted actor with a bone
// chain. The tests change something, run a frame through client.Frame() and look at where the
// effect's object ended up.
class EffectFrames : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before Boot runs.
        std::ofstream(client.Root() + "/gameconfig/oveffect.cfg")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<EffectConfig>\n"
            << Record(700, "<Type>Follow</Type><CasterBindType>Body</CasterBindType>"
                           "<FollowDirection>Always</FollowDirection>")
            << Record(701, "<Type>Follow</Type><CasterBindType>Body</CasterBindType>"
                           "<FollowDirection>Upper</FollowDirection>")
            << Record(702, "<Type>Stand</Type>") << Record(703, "<Type>Stand</Type>", 0.25f)
            << "</EffectConfig>\n";
        client.Boot();
        ASSERT_TRUE(client.RunUntilState(OVGame::GameState::State_Game, 300));
        OVEffectManager::Instance().IsVisible = true;
        // The Lua global h outlives this chunk; Play and the rows reach the caster through it.
        Lua("h = CS_AddActor(" + std::to_string(kCaster) + ", 3, 0) h:SetPos(2, 3)");
        caster = OVActorManager::Instance().FindActor(kCaster);
        ASSERT_NE(caster, nullptr);
        model = Model("npc");
        // The body bind needs the bone chain, so the model is set directly on the actor, and one
        // frame passes with it before a test plays anything.
        caster->ActorObject = model;
        client.Frame();
    }
    // Both managers are singletons that outlive the fixture, so anything left in them would reach
    // the next test. The effects go first, while the pool their objects came from is still filled.
    void TearDown() override {
        OVEffectManager::Instance().Release();
        OVGameObjectPoolManager::Instance().Release();
    }

    // ForceToPlay is set so that the effect count limits don't refuse the plays. A life of 0
    // leaves the effect running until it is stopped; record 703 passes 0.25 and ends by itself.
    static std::string Record(int id, const std::string& instance, float life = 0) {
        return "  <Effect><ID>" + std::to_string(id) + "</ID><Life>" + std::to_string(life) +
               "</Life><ForceToPlay>1</ForceToPlay><Instance>" + instance + "<Path>" + kPath +
               "</Path></Instance></Effect>\n";
    }
    // ASSERT_EQ returns from this helper alone: after a Lua error the test is marked failed, but
    // the caller goes on with its next statement.
    static void Lua(const std::string& code) {
        lua_State* L = OVLuaScripteManager::Instance().State();
        ASSERT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1) << "\n" << code;
    }
    // A model with the body's bone chain, its spine raised and set forward of the root.
    static GameObject* Model(const char* name) {
        GameObject* root = GameObject::Create(name);
        GameObject* hips = GameObject::Create("Bip01", root);
        GameObject* pelvis = GameObject::Create("Bip01 Pelvis", hips);
        GameObject* spine = GameObject::Create("Bip01 Spine", pelvis);
        // With the pelvis left at its parent's origin, the spine sits at (0, 1, 0.25) from the
        // root. The part along z makes the bone move when the root turns, so a position kept from
        // before a turn would show.
        hips->GetTransform()->SetLocalPosition({0, 0.5f, 0});
        spine->GetTransform()->SetLocalPosition({0, 0.5f, 0.25f});
        return root;
    }
    // Walks the path afresh on each call, so it gives the bone that is there now, even after a row
    // has destroyed the old one or changed the model.
    static engine::Transform* Spine(GameObject* m) {
        return m->GetTransform()->Find("Bip01/Bip01 Pelvis/Bip01 Spine");
    }
    // Plays the record from the caster's handle; the object comes from the pool at once.
    GameObject* Play(int id) {
        // The object must be in the pool before the script plays the record. The check at the end
        // that the effect holds this very object lets callers watch its transform.
        GameObject* go = GameObject::Create("fx");
        OVGameObjectPoolManager::Instance().PutGameObject(go, kPath);
        Lua("fx = h:PlayEffect(" + std::to_string(id) + ", 0, 1)");
        // The script keeps the instance id in the global fx, which later rows use too. If Eval
        // failed, its text "error" would make stoi throw and fail the test.
        const OVEffect* e = OVEffectManager::Instance().GetEffect(
            static_cast<std::int32_t>(std::stoi(Eval("fx"))));
        EXPECT_NE(e, nullptr);
        EXPECT_EQ(e ? e->SubEffects()[0]->EffectObject() : nullptr, go);
        return go;
    }
    // Plays the Stand record at a point through the scripts, from a pooled object.
    static int PlayAt(int record, float x, float z) {
        OVGameObjectPoolManager::Instance().PutGameObject(GameObject::Create("fx"), kPath);
        Lua("last = CS_PlayEffect(" + std::to_string(record) + ", " + std::to_string(x) + ", " + std::to_string(z) +
            ", 0, 1)");
        return std::stoi(Eval("last"));
    }
    // Wraps the expression in tostring so that numbers and nil come back as text as well. The text
    // is copied before the pop, since Lua owns the string only as long as it can still reach it.
    static std::string Eval(const std::string& expression) {
        lua_State* L = OVLuaScripteManager::Instance().State();
        if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != 0) return "error";
        std::string out = lua_tostring(L, -1);
        lua_pop(L, 1);
        return out;
    }

    ClientHarness client;
    OVActor* caster = nullptr;
    // The first model only. Checks go through caster->ActorObject, because a row may put another
    // model in its place.
    GameObject* model = nullptr;
};

// The rows build on each other: one object and one caster go through all of them, so each row
// starts with whatever the placement kept from the row before.
TEST_F(EffectFrames, AFollowerTurnsWithItsCasterAndSitsOnTheBoneWhateverChangedBetweenFrames) {
    GameObject* fx = Play(700);
    engine::Transform* t = fx->GetTransform();
    struct Row {
        const char* change;
        std::function<void()> apply;
    };
    // Order counts. Turning back to (6, 4) meets a facing already seen, and {-0.0f, 0, 1} follows
    // {0, 0, 1}, which is equal under == but not in its bits. The row after the short facing
    // changes the effect's direction while the caster still has none to turn to.
    const Row rows[] = {
        {"nothing", [] {}},
        {"the caster turns", [] { Lua("h:SetLookAt(6, 4)"); }},
        {"the caster walks on, keeping its facing", [] { Lua("h:SetPos(2.5, 3.25)"); }},
        {"the scripts turn the effect, the caster keeps its facing", [] { Lua("CS_SetEffectDir(fx, 0, 1)"); }},
        {"someone turns the object itself", [&] { t->SetRotation(Quaternion::Euler({10, 20, 30})); }},
        {"the caster turns again", [&] { caster->SetDir({0, 0, -1}); }},
        {"the caster turns back to a facing it had", [] { Lua("h:SetLookAt(6, 4)"); }},
        {"the caster faces along z", [&] { caster->SetDir({0, 0, 1}); }},
        {"the same facing with a negative zero", [&] { caster->SetDir({-0.0f, 0, 1}); }},
        {"a facing too short to turn to", [&] { caster->SetDir({0, 1e-7f, 0}); }},
        {"the scripts turn the effect, the facing still too short", [] { Lua("CS_SetEffectDir(fx, 1, 0)"); }},
        {"a facing again", [&] { caster->SetDir({0.6f, 0, 0.8f}); }},
        {"the bone moves", [&] { Spine(caster->ActorObject.Get())->SetLocalPosition({0.1f, 0.4f, 0.2f}); }},
        {"the bone dies and another takes its path", [&] {
             engine::Transform* old = Spine(caster->ActorObject.Get());
             // The parent is fetched while the old bone still exists. The bone is then destroyed
             // at once, so that the path leads to the new one, 0.7 above the pelvis, and not to
             // two children of the same name.
             GameObject* pelvis = old->parent()->GetGameObject();
             engine::Object::DestroyImmediate(old->GetGameObject());
             GameObject::Create("Bip01 Spine", pelvis)->GetTransform()->SetLocalPosition({0, 0.7f, 0});
         }},
        {"the caster takes another model", [&] { caster->ActorObject = Model("npc2"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        row.apply();
        // Read after the change and before the frame, because this is the rotation the placement
        // starts from; a row that turned the object by hand has already altered it.
        const Quaternion before = t->localRotation();
        client.Frame();
        const Vector3 dir = caster->Dir();
        EXPECT_TRUE(SameBits(t->rotation(), Faced(*t, before, dir)))
            << "faces (" << dir.x << ", " << dir.y << ", " << dir.z << ")";
        EXPECT_TRUE(SameBits(t->position(), Spine(caster->ActorObject.Get())->position()));
    }
}

TEST_F(EffectFrames, AnUpperFollowerTurnsWithItsCasterToo) {
    GameObject* fx = Play(701);
    engine::Transform* t = fx->GetTransform();
    // The second step turns the effect and not the caster, yet the expected facing is still the
    // caster's. The last step repeats the first, with another facing in between.
    for (const char* turn : {"h:SetLookAt(6, 4)", "CS_SetEffectDir(fx, 0, 1)", "h:SetLookAt(2, 9)", "h:SetLookAt(6, 4)"}) {
        SCOPED_TRACE(turn);
        Lua(turn);
        const Quaternion before = t->localRotation();
        client.Frame();
        // The upper body's angle is added after the facing is set, as a turn about the up axis;
        // the other order would give another rotation. Without an ActorAnimation the facing alone
        // is expected.
        const Quaternion expected = Faced(*t, before, caster->Dir(), [&](engine::Transform& p) {
            if (caster->ActorAnimation) p.Rotate(Vector3::up(), caster->ActorAnimation->UpperRotateAngle);
        });
        EXPECT_TRUE(SameBits(t->rotation(), expected));
    }
}

TEST_F(EffectFrames, AStandEffectKeepsTheDirectionTheScriptsGaveIt) {
    GameObject* fx = Play(702);
    engine::Transform* t = fx->GetTransform();
    struct Row {
        const char* change;
        std::function<void()> apply;
        Vector3 dir;  // the effect's direction afterwards
    };
    // The two script arguments are x and z: (1, 0) becomes {1, 0, 0}. The second row turns the
    // object and leaves the effect's direction alone, so the frame must bring the object back to
    // {1, 0, 0}.
    const Row rows[] = {
        {"a direction", [] { Lua("CS_SetEffectDir(fx, 1, 0)"); }, {1, 0, 0}},
        {"someone turns the object itself", [&] { t->SetRotation(Quaternion::Euler({0, 45, 0})); }, {1, 0, 0}},
        {"another direction", [] { Lua("CS_SetEffectDir(fx, 0, -1)"); }, {0, 0, -1}},
        {"the first direction again", [] { Lua("CS_SetEffectDir(fx, 1, 0)"); }, {1, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        row.apply();
        const Quaternion before = t->localRotation();
        client.Frame();
        EXPECT_TRUE(SameBits(t->rotation(), Faced(*t, before, row.dir)));
    }
}

TEST_F(EffectFrames, TheAfterFrameStepPlacesEveryEffectLiveInTheFrame) {
    std::vector<int> ids;  // every effect played, live or not
    const auto play = [&](int record) { ids.push_back(PlayAt(record, 1, 1)); };
    // k counts the plays of this test from 0 and is not an instance id; at() throws if there was
    // no such play.
    const auto stop = [&](std::size_t k) { Lua("CS_StopEffect(" + std::to_string(ids.at(k)) + ")"); };
    struct Row {
        const char* change;
        std::function<void()> apply;
        int live;  // effects in the table after the frame
    };
    const Row rows[] = {
        {"three plays", [&] {
             for (int i = 0; i < 3; ++i) play(702);
         }, 3},
        {"nothing", [] {}, 3},
        {"a play", [&] { play(702); }, 4},
        {"a stop", [&] { stop(1); }, 3},
        {"a stop and a play", [&] {
             stop(0);
             play(702);
         }, 3},
        {"a play whose effect ends after its life", [&] { play(703); }, 4},
        {"nothing, the life running", [] {}, 4},
        {"the life over: the effect leaves in the frame's update", [&] {
             // Runs frames until the effect is marked dead, 30 at most, and then demands that it
             // is still in the table. The removal thus falls into the row's own frame below, which
             // leaves 3. ids.back() is the 703 effect, since no row has played anything after it.
             const auto ended = [&] {
                 const OVEffect* e = OVEffectManager::Instance().GetEffect(ids.back());
                 return !e || e->Dead;
             };
             for (int i = 0; i < 30 && !ended(); ++i) client.Frame();
             ASSERT_NE(OVEffectManager::Instance().GetEffect(ids.back()), nullptr);
         }, 3},
        {"the level set to none: everything is released", [] { Lua("CS_SetEffectLevel(2)"); }, 0},
        {"the level back and a play", [&] {
             Lua("CS_SetEffectLevel(0)");
             play(702);
         }, 1},
    };
    int frame = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        row.apply();
        // A new point for every live effect: only the after-frame step takes it there.
        ++frame;
        // The point is made of the frame number and the id, so frame 2 sends effect 3 to 2, 3. No
        // two frames or effects share a point, and a position that is stale or belongs to another
        // effect is noticed. Ids that have already left are addressed too.
        for (int id : ids)
            Lua("CS_SetEffectPos(" + std::to_string(id) + ", " + std::to_string(frame) + ", " +
                std::to_string(id) + ")");
        client.Frame();
        int live = 0;
        for (int id : ids) {
            const OVEffect* e = OVEffectManager::Instance().GetEffect(id);
            if (!e) continue;
            ++live;
            ASSERT_EQ(e->SubEffects().size(), 1u);
            const GameObject* go = e->SubEffects()[0]->EffectObject();
            ASSERT_NE(go, nullptr) << id;
            EXPECT_TRUE(SameBits(go->GetTransform()->position(), e->TargetPos)) << "effect " << id;
        }
        EXPECT_EQ(live, row.live);
        // The loop above counts this test's own ids; the manager's count must agree, so no other
        // effect is in the table.
        EXPECT_EQ(OVEffectManager::Instance().CurrentEffectCount(), row.live);
    }
}

}  // namespace
