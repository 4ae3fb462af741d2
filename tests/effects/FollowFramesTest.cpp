// Effects placed in the frames of the booted client's main loop: a Follow effect bound to the
// body of a scripted actor follows the bone and turns with the actor whatever changed between two
// frames, and a Stand effect keeps the direction the scripts gave it. The placement keeps what it
// worked out for one frame for the next (the bone, the look rotation of a direction), so every
// row checks the frame's result against the engine's own answer for that frame, bit for bit.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <string>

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

// Both the configuration records and the object put into the pool use this path; they must agree,
// or a play would not find the object that the test holds.
constexpr const char* kPath = "effect/x.bundle";
constexpr std::uint32_t kCaster = 7;

// Compares raw bytes, not values: 0.0f and -0.0f differ here although == calls them equal. Use it
// only for types without padding, since padding bytes would be compared too.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The rotation the engine's own steps give an object placed like `like` was before the frame
// (same parent, same local rotation): SetForward to dir, then the extra steps.
Quaternion Faced(const engine::Transform& like, const Quaternion& localBefore, const Vector3& dir,
                 const std::function<void(engine::Transform&)>& then = {}) {
    // The probe gets the same parent because a local rotation means something only relative to it;
    // an object at the root has none, and neither does its probe.
    GameObject* parent = like.parent() ? like.parent()->GetGameObject() : nullptr;
    GameObject* probe = GameObject::Create("probe", parent);
    engine::Transform* t = probe->GetTransform();
    // Put back before SetForward, so that a direction too short to turn to leaves the probe with
    // the rotation the object had before the frame.
    t->SetLocalRotation(localBefore);
    t->SetForward(dir);
    if (then) then(*t);
    const Quaternion q = t->rotation();
    // Destroyed at once: the probe hangs under the real object's parent and would otherwise still
    // be there in later rows.
    engine::Object::DestroyImmediate(probe);
    return q;
}

// Boots the client as far as the game state with one scripted actor, reached as the Lua global h
// and as caster in C++. A test plays one record, then alternates a change with client.Frame() and
// compares the placement.
class FollowFrames : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        // Written before Boot so the client finds the records when it loads. The stream is a
        // temporary, so the file is flushed and closed at the end of this statement.
        std::ofstream(client.Root() + "/gameconfig/oveffect.cfg")
            << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<EffectConfig>\n"
            << Record(700, "<Type>Follow</Type><CasterBindType>Body</CasterBindType>"
                           "<FollowDirection>Always</FollowDirection>")
            << Record(701, "<Type>Follow</Type><CasterBindType>Body</CasterBindType>"
                           "<FollowDirection>Upper</FollowDirection>")
            << Record(702, "<Type>Stand</Type>") << "</EffectConfig>\n";
        client.Boot();
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_TRUE(client.RunUntilState(OVGame::GameState::State_Game, 300));
        // The manager is a singleton, so its visibility is set here and not taken over from
        // whatever ran before.
        OVEffectManager::Instance().IsVisible = true;
        Lua("h = CS_AddActor(" + std::to_string(kCaster) + ", 3, 0) h:SetPos(2, 3)");
        caster = OVActorManager::Instance().FindActor(kCaster);
        ASSERT_NE(caster, nullptr);
        model = Model("npc");
        caster->ActorObject = model;
        // One frame passes with the model in place before a test plays its effect.
        client.Frame();
    }
    void TearDown() override {
        // Effects go before the pool, because they hold objects taken from it.
        OVEffectManager::Instance().Release();
        OVGameObjectPoolManager::Instance().Release();
    }

    // Life 0 sets no cap on the effect, so it outlasts all the rows of a test. ForceToPlay lets it
    // start even at an effect level that refuses ordinary plays.
    static std::string Record(int id, const std::string& instance) {
        return "  <Effect><ID>" + std::to_string(id) + "</ID><Life>0</Life><ForceToPlay>1</ForceToPlay><Instance>" +
               instance + "<Path>" + kPath + "</Path></Instance></Effect>\n";
    }
    // An ASSERT only leaves the function it stands in, so after a failing script the calling test
    // is marked failed but runs on.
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
        hips->GetTransform()->SetLocalPosition({0, 0.5f, 0});
        // Together with the hips the spine lies 0.5 + 0.5 = 1 above the root and 0.25 ahead of it.
        // The forward part makes the bone's position swing round when the actor turns, so a
        // position kept from an older facing shows.
        spine->GetTransform()->SetLocalPosition({0, 0.5f, 0.25f});
        return root;
    }
    static engine::Transform* Spine(GameObject* m) {
        return m->GetTransform()->Find("Bip01/Bip01 Pelvis/Bip01 Spine");
    }
    // Plays the record from the caster's handle; the object comes from the pool at once.
    GameObject* Play(int id) {
        GameObject* go = GameObject::Create("fx");
        // Must come before the play, which takes the object from the pool under the record's path.
        OVGameObjectPoolManager::Instance().PutGameObject(go, kPath);
        Lua("fx = h:PlayEffect(" + std::to_string(id) + ", 0, 1)");
        // The script keeps the effect's number in fx; it comes back as text, for instance "1", and
        // is parsed to look the effect up.
        const OVEffect* e = OVEffectManager::Instance().GetEffect(
            static_cast<std::int32_t>(std::stoi(Eval("fx"))));
        // EXPECT, because ASSERT needs a void function; the next check therefore guards against
        // null itself.
        EXPECT_NE(e, nullptr);
        EXPECT_EQ(e ? e->SubEffects()[0]->EffectObject() : nullptr, go);
        return go;
    }
    static std::string Eval(const std::string& expression) {
        lua_State* L = OVLuaScripteManager::Instance().State();
        if (luaL_dostring(L, ("return tostring(" + expression + ")").c_str()) != 0) return "error";
        // The text belongs to Lua and may be collected once popped, so it is copied first.
        std::string out = lua_tostring(L, -1);
        lua_pop(L, 1);
        return out;
    }

    ClientHarness client;
    OVActor* caster = nullptr;
    // The model given in SetUp. A row may put another on the caster, so checks reach the bone
    // through caster->ActorObject.
    GameObject* model = nullptr;
};

TEST_F(FollowFrames, AFollowerTurnsWithItsCasterAndSitsOnTheBoneWhateverChangedBetweenFrames) {
    GameObject* fx = Play(700);
    engine::Transform* t = fx->GetTransform();
    struct Row {
        const char* change;
        std::function<void()> apply;
    };
    // The rows run in order on the same effect, each starting from the state the last one left.
    // The negative zero, for example, matters because it follows (0, 0, 1): equal by ==, different
    // in its bits.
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
             // Fetched while the old bone still exists; afterwards there is no way to it through
             // old.
             GameObject* pelvis = old->parent()->GetGameObject();
             engine::Object::DestroyImmediate(old->GetGameObject());
             // Same path, new object: the spine is now 0.5 + 0.7 = 1.2 above the root with no
             // sideways or forward offset, so a position read from the dead bone cannot match.
             GameObject::Create("Bip01 Spine", pelvis)->GetTransform()->SetLocalPosition({0, 0.7f, 0});
         }},
        {"the caster takes another model", [&] { caster->ActorObject = Model("npc2"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.change);
        row.apply();
        // Taken after the change and before the frame, so a rotation set on the object itself is
        // the one the expected steps start from.
        const Quaternion before = t->localRotation();
        client.Frame();
        // Read after the frame, so the expectation uses the facing the actor ends the frame with.
        const Vector3 dir = caster->Dir();
        EXPECT_TRUE(SameBits(t->rotation(), Faced(*t, before, dir)))
            << "faces (" << dir.x << ", " << dir.y << ", " << dir.z << ")";
        // The bone is searched anew in each row, since rows replace the bone and the whole model.
        EXPECT_TRUE(SameBits(t->position(), Spine(caster->ActorObject.Get())->position()));
    }
}

TEST_F(FollowFrames, AnUpperFollowerTurnsWithItsCasterToo) {
    GameObject* fx = Play(701);
    engine::Transform* t = fx->GetTransform();
    // The caster stays where it is, so the last turn gives exactly the facing of the first, after
    // another one in between. The second entry turns only the effect, and the frame must bring it
    // back to the caster's facing.
    for (const char* turn : {"h:SetLookAt(6, 4)", "CS_SetEffectDir(fx, 0, 1)", "h:SetLookAt(2, 9)", "h:SetLookAt(6, 4)"}) {
        SCOPED_TRACE(turn);
        Lua(turn);
        const Quaternion before = t->localRotation();
        client.Frame();
        // The extra turn about the up axis has to follow SetForward, which would overwrite it.
        // Without an ActorAnimation the result is that of a plain follower.
        const Quaternion expected = Faced(*t, before, caster->Dir(), [&](engine::Transform& p) {
            if (caster->ActorAnimation) p.Rotate(Vector3::up(), caster->ActorAnimation->UpperRotateAngle);
        });
        EXPECT_TRUE(SameBits(t->rotation(), expected));
    }
}

TEST_F(FollowFrames, AStandEffectKeepsTheDirectionTheScriptsGaveIt) {
    GameObject* fx = Play(702);
    engine::Transform* t = fx->GetTransform();
    struct Row {
        const char* change;
        std::function<void()> apply;
        Vector3 dir;  // the effect's direction afterwards
    };
    // CS_SetEffectDir takes x and z, so (0, -1) becomes {0, 0, -1}. In the second row the effect's
    // direction is unchanged, and the frame must undo the turn made on the object.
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
        // The direction comes from the table and not from the effect, so a wrongly stored one
        // fails as well.
        EXPECT_TRUE(SameBits(t->rotation(), Faced(*t, before, row.dir)));
    }
}

}  // namespace
