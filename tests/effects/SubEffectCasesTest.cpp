// Placement of sub-effects played by light actors, by bullets and on UI preview actors: the light
// caster's facing and model, the bullet's live position and bind points (its "body" child and
// binding table), and the preview model's position, turn, weapon bones and feet.

#include <gtest/gtest.h>

#include "actors/OVActorLightManager.h"
#include "actors/OVActorUI.h"
#include "effects/OVBulletManager.h"
#include "effects/OVEffect.h"
#include "effects/OVEffectComponents.h"
#include "effects/OVEffectData.h"
#include "engine/core/Engine.h"
#include "resources/OVGameObjectPoolManager.h"
#include "tests/effects/EffectTestSupport.h"

namespace {

using namespace effecttest;
using engine::GameObject;
using engine::Vector3;
using T = OVEffectTypes;

// The pool key and the record's Path must be the same string, or Load would not find the parked
// object and Play would get null.
constexpr const char* kPath = "effect/x.bundle";

// Compares by distance with a tolerance of 1e-4, because positions and facings come out of float
// rotations and divisions and need not match bit for bit.
bool Near(const Vector3& a, const Vector3& b) { return (a - b).magnitude() < 1e-4f; }

// Each test edits the one record through Sub(), plays it with Play() and moves time with Step().
// The pool is given a single object, so a test that plays again must first drop the effect and put
// an object back under kPath.
class SubEffectCases : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Engine::Instance().Reset();
        // Has to be set before Load: an effect loaded while this is false gets no object, even if
        // it is turned on later.
        M().IsVisible = true;
        OVGameObjectPoolManager::Instance().PutGameObject(GameObject::Create("fx"), kPath);
        data = std::make_shared<OVEffectData>();
        data->SubEffectDatas.push_back(std::make_unique<OVSubEffectData>());
        Sub().Path = kPath;
    }
    void TearDown() override {
        // The effect goes first, while the light, the bullet and the pool it refers to still
        // exist. The engine is reset last, after the pool has let go of its objects.
        effect.reset();
        OVActorLightManager::Instance().RemoveActor(kLight);
        OVBulletManager::Instance().RemoveBullet(kBullet);
        OVGameObjectPoolManager::Instance().Release();
        engine::Engine::Instance().Reset();
    }
    // The live effect shares this record, so a change made after Play is seen by the next Step.
    // The binding table check relies on that when it sets CasterBindName on a playing effect.
    OVSubEffectData& Sub() { return *data->SubEffectDatas[0]; }
    // Plays the record; the sub-effect takes the pooled object at once.
    GameObject* Play(const std::function<void(OVEffect&)>& setup) {
        effect = std::make_unique<OVEffect>();
        // The ids and positions must be in place before Load, since Load places the pooled object
        // at once and the tests check that first position without a Step.
        setup(*effect);
        effect->Load(data);
        GameObject* go = effect->SubEffects()[0]->EffectObject();
        // An EXPECT, because the fatal ASSERT macros can't be used in a function that returns a
        // value. A null object is therefore reported here but still returned to the test.
        EXPECT_NE(go, nullptr);
        return go;
    }
    // The effect is not owned by the engine, so it is updated by hand. The engine steps first, so
    // the effect places itself against the scene as it stands after that frame.
    void Step() {
        engine::Engine::Instance().Step(0.1f);
        effect->Update();
        effect->LateUpdate();
    }
    OVActorLight* Light(const Vector3& pos, const Vector3& dir) {
        OVActorLight* a = OVActorLightManager::Instance().AddActor(kLight);
        a->SetPos(pos);
        a->SetDir(dir);
        // Starts the light without a model, so the first placements can come only from its logical
        // position. Tests assign ActorObject later when they need a model.
        a->ActorObject.Reset();
        return a;
    }
    OVBullet* Bullet(const Vector3& pos) {
        OVBullet* b = OVBulletManager::Instance().AddBullet(kBullet);
        b->Pos = pos;
        return b;
    }

    static constexpr std::uint32_t kLight = 70, kBullet = 71;
    std::shared_ptr<OVEffectData> data;
    std::unique_ptr<OVEffect> effect;
};

TEST_F(SubEffectCases, ALightCasterGivesItsFacingAndItsModel) {
    OVActorLight* light = Light({4, 0, 1}, {1, 0, 0});
    Sub().Type = T::EffectInstanceType_Stand;
    Sub().FollowDirection = T::FollowDirectionType_Always;
    GameObject* go = Play([](OVEffect& e) { e.CasterId = kLight; });
    EXPECT_TRUE(Near(go->GetTransform()->position(), {4, 0, 1}));
    EXPECT_TRUE(Near(go->GetTransform()->forward(), {1, 0, 0})) << "faces the light caster's way";

    // Follow: the light's model object, not its logical position, once the model is there.
    effect.reset();
    // The next Play needs an object under the path at the moment of Load, so the same one is put
    // back by hand.
    OVGameObjectPoolManager::Instance().PutGameObject(go, kPath);
    Sub().Type = T::EffectInstanceType_Follow;
    Sub().FollowDirection = T::FollowDirectionType_None;
    go = Play([](OVEffect& e) { e.CasterId = kLight; });
    EXPECT_TRUE(Near(go->GetTransform()->position(), {4, 0, 1})) << "born at the light's position";
    Step();
    EXPECT_TRUE(Near(go->GetTransform()->position(), {4, 0, 1})) << "no model: stays";
    GameObject* model = GameObject::Create("shadow_player");
    // Differs from the light's logical (4, 0, 1), so the next check tells the two sources apart.
    // The model appears after the effect was born, so the follow has to look it up again during a
    // later Step.
    model->GetTransform()->SetPosition({5, 0, 2});
    light->ActorObject = model;
    Step();
    EXPECT_TRUE(Near(go->GetTransform()->position(), {5, 0, 2}));

    // A weapon bind rides the light model's root.
    effect.reset();
    OVGameObjectPoolManager::Instance().PutGameObject(go, kPath);
    Sub().CasterBindType = T::BindType_Weapon;
    go = Play([](OVEffect& e) { e.CasterId = kLight; });
    // This bind parents the object instead of copying a position each frame, so the check holds
    // right after Play without a Step. The model has no weapon child here, hence the root.
    EXPECT_EQ(go->GetTransform()->parent(), model->GetTransform());
}

TEST_F(SubEffectCases, BulletEffectsUseTheBulletsLivePositionAndBindPoints) {
    OVBullet* bullet = Bullet({1, 2, 3});
    // Stand: the bullet's position, followed every step; BulletInitPos only without the bullet.
    Sub().Type = T::EffectInstanceType_Stand;
    // BulletInitPos is a decoy far from the bullet: if it were used while the bullet exists, the
    // object would appear at (9, 9, 9).
    GameObject* go = Play([](OVEffect& e) {
        e.BulletId = kBullet;
        e.BulletInitPos = {9, 9, 9};
    });
    EXPECT_TRUE(Near(go->GetTransform()->position(), {1, 2, 3}));
    EXPECT_TRUE(Near(effect->SubEffects()[0]->BornPos, {1, 2, 3}));
    bullet->Pos = {2, 2, 3};
    Step();
    EXPECT_TRUE(Near(go->GetTransform()->position(), {2, 2, 3}));

    // Follow: the bullet object's "body" child, and its binding table over it.
    effect.reset();
    OVGameObjectPoolManager::Instance().PutGameObject(go, kPath);
    GameObject* object = GameObject::Create("bullet");
    // The object stands at (2, 2, 3), so "body" with local (0, 1, 0) is at (2, 3, 3) and "tip"
    // with local (0, 0, 2) is at (2, 2, 5). The different results show which bind point was used.
    object->GetTransform()->SetPosition({2, 2, 3});
    GameObject* body = GameObject::Create("body", object);
    body->GetTransform()->SetLocalPosition({0, 1, 0});
    GameObject* tip = GameObject::Create("tip", object);
    tip->GetTransform()->SetLocalPosition({0, 0, 2});
    bullet->BulletObject = object;
    Sub().Type = T::EffectInstanceType_Follow;
    go = Play([](OVEffect& e) { e.BulletId = kBullet; });
    EXPECT_TRUE(Near(go->GetTransform()->position(), {2, 3, 3})) << "the body child";
    // The table and the name are both added while the effect is playing, so the bind point must be
    // resolved again in the next Step and not kept from Play.
    object->AddComponent<OVEffectBindingConfig>()->SetBindings({"tip"}, {tip->GetTransform()});
    Sub().CasterBindName = "tip";
    Step();
    EXPECT_TRUE(Near(go->GetTransform()->position(), {2, 2, 5})) << "the binding table wins";

    // A SpaceLink starts at the bullet's bind point; without the bullet it stays put.
    effect.reset();
    OVGameObjectPoolManager::Instance().PutGameObject(go, kPath);
    // Six units beyond the tip at (2, 2, 5): the middle is (2, 2, 8) and the z scale is 6 / 3 = 2.
    OVActorLight* target = Light({2, 2, 11}, {0, 0, 1});
    (void)target;
    Sub().Type = T::EffectInstanceType_SpaceLink;
    go = Play([](OVEffect& e) {
        e.BulletId = kBullet;
        e.TargetId = kLight;
    });
    EXPECT_TRUE(Near(go->GetTransform()->position(), {2, 2, 8})) << "midway from the tip (2, 2, 5)";
    EXPECT_TRUE(Near(go->GetTransform()->localScale(), {1, 1, 2}));
    // From here the id finds no bullet, so the link has no start point and must keep its last
    // placement instead of jumping to a default.
    OVBulletManager::Instance().RemoveBullet(kBullet);
    Step();
    EXPECT_TRUE(Near(go->GetTransform()->position(), {2, 2, 8}));
}

TEST_F(SubEffectCases, PlayingByABulletTakesItsPositionAtPlay) {
    Bullet({3, 0, 4});
    OVEffectManager& m = M();
    ovtest::ScriptTree tree;
    LoadXml(tree, Effect(880, 0, "<Instance><Type>Stand</Type><Path>effect/x.bundle</Path></Instance>"));
    m.MaxSkillEffectCount = 10;
    const std::int32_t id = m.PlayEffectByBullet(880, kBullet, 0, 1, false, 0);
    // Fatal, because the next line dereferences the effect found by this id.
    ASSERT_GT(id, 0);
    EXPECT_TRUE(Near(m.GetEffect(id)->BulletInitPos, {3, 0, 4}));
    // This effect belongs to the manager and not to the fixture's own pointer, so TearDown would
    // not end it.
    m.StopEffect(id);
}

TEST_F(SubEffectCases, PreviewEffectsSitOnThePreviewModel) {
    OVActorUI actor;
    GameObject* model = GameObject::Create("hero");
    model->GetTransform()->SetPosition({1, 0, 0});
    // Half a turn makes a copied rotation visible; an unturned model would pass the angle check
    // even if the effect ignored it.
    model->GetTransform()->SetLocalEulerAngles({0, 180, 0});
    actor.ActorObject = model;
    // The attach point is an object apart from the model, so a parent found under one can't be
    // mistaken for a parent found under the other.
    GameObject* point = GameObject::Create("point");
    auto playOnPreview = [&](OVEffect& e) {
        e.ActorUI = &actor;
        e.IsUIActor = true;
        e.AttachPoint = point->GetTransform();
    };

    Sub().Type = T::EffectInstanceType_Stand;
    GameObject* go = Play(playOnPreview);
    EXPECT_TRUE(Near(go->GetTransform()->position(), {1, 0, 0}));
    EXPECT_NEAR(go->GetTransform()->localEulerAngles().y, 180, 1e-3) << "turned like the model";

    struct Case {
        T::EffectInstanceBindType bind;
        const char* modelBone;     // a child of the model, or none
        const char* attachChild;   // a child of the attach point, or none
        bool parentedToModelBone;  // else to the attach point's child, or not parented
    };
    // The right weapon is found under the model, the left one under the attach point because the
    // model has no such bone, and foot and body have no child to find and fall back to the model's
    // position.
    const Case cases[] = {
        {T::BindType_Weapon, "weapon_r", nullptr, true},
        {T::BindType_WeaponL, nullptr, "weapon_l", false},
        {T::BindType_Foot, nullptr, nullptr, false},
        {T::BindType_Body, nullptr, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.bind));
        effect.reset();
        OVGameObjectPoolManager::Instance().Release();
        // Each case gets a new object, since the previous one may have hung on a bone that was
        // destroyed at the end of its pass.
        OVGameObjectPoolManager::Instance().PutGameObject(GameObject::Create("fx"), kPath);
        // The named children must exist before Play, which may look up the bind point while
        // loading.
        GameObject* bone = c.modelBone ? GameObject::Create(c.modelBone, model) : nullptr;
        GameObject* held = c.attachChild ? GameObject::Create(c.attachChild, point) : nullptr;
        Sub().Type = T::EffectInstanceType_Follow;
        Sub().CasterBindType = c.bind;
        go = Play(playOnPreview);
        Step();
        engine::Transform* parent = go->GetTransform()->parent();
        if (bone) {
            EXPECT_EQ(parent, bone->GetTransform());
        } else if (held) {
            EXPECT_EQ(parent, held->GetTransform()) << "the attach point's weapon child";
        } else {
            EXPECT_TRUE(Near(go->GetTransform()->position(), {1, 0, 0})) << "at the preview model";
        }
        // Removed at once so the next case can't find it: a leftover "weapon_r" would still be
        // under the model while the left weapon is tested.
        if (bone) engine::Object::DestroyImmediate(bone);
        if (held) engine::Object::DestroyImmediate(held);
    }
}

}  // namespace
