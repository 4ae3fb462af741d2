#pragma once
// Actors with models for the action-state tests: clips of chosen length and wrap added to the
// model, a small effect table (looping and timed effects), and a step that advances the engine
// by an exact dt and then runs the actor's own update.

#include <memory>
#include <string>

#include "actors/OVActorMonster.h"
#include "effects/OVEffectManager.h"
#include "engine/core/Time.h"
#include "tests/actors/ActorModels.h"

namespace ovtest {

class ActionFixture : public ActorFixture {
protected:
    // Effects 100-109 loop (no life of their own); 200-209 last 5 s.
    void SetUp() override {
        ActorFixture::SetUp();
        std::string xml = "<r>";
        for (int id = 100; id < 110; ++id) xml += "<Effect><ID>" + std::to_string(id) + "</ID><Life>0</Life></Effect>";
        for (int id = 200; id < 210; ++id) xml += "<Effect><ID>" + std::to_string(id) + "</ID><Life>5</Life></Effect>";
        xml += "</r>";
        dir.WriteFile("gameconfig/oveffect.cfg", xml);
        ASSERT_TRUE(OVEffectManager::Instance().LoadFromXml(dir.Join("gameconfig/oveffect.cfg")));
        OVEffectManager::Instance().MaxSkillEffectCount = 100;
        OVEffectManager::Instance().MaxTeamSkillEffectCount = 100;
        WriteActorModel("hero", {.clips = {"idle", "run"}});
    }

    OVActor* Make(std::uint32_t id, EActorType type) { return Arrive(id, type, "hero"); }

    static engine::Animation& Comp(OVActor* a) { return *a->ActorAnimation->AnimationComp(); }
    static void AddClip(OVActor* a, const std::string& name, float length, engine::WrapMode wrap) {
        auto c = std::make_shared<engine::AnimationClip>(name);
        c->length = length;
        c->wrapMode = wrap;
        Comp(a).AddClip(c, name);
    }

    void Step(OVActor* a, float dt = 0.1f) {
        Frame(dt);
        a->Update();
    }

    // Live effects made from that configuration id (by that caster, when one is given).
    static int Live(std::int32_t configId, std::uint32_t casterId = 0) {
        int n = 0;
        OVEffectManager& m = OVEffectManager::Instance();
        for (std::int32_t instance = 1; instance < 1000; ++instance)
            if (const OVEffect* e = m.GetEffect(instance);
                e && e->EffectData() && e->EffectData()->Id == configId && (casterId == 0 || e->CasterId == casterId))
                ++n;
        return n;
    }
    static const OVEffect* FirstOf(std::int32_t configId) {
        OVEffectManager& m = OVEffectManager::Instance();
        for (std::int32_t instance = 1; instance < 1000; ++instance)
            if (const OVEffect* e = m.GetEffect(instance); e && e->EffectData() && e->EffectData()->Id == configId)
                return e;
        return nullptr;
    }
};

}  // namespace ovtest
