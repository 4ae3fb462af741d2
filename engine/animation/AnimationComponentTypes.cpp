#include "engine/animation/AnimationComponentTypes.h"

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/ui/FieldJson.h"

namespace engine {

void RegisterAnimationComponentTypes() {
    using namespace fieldjson;
    using nlohmann::json;
    ComponentRegistry::Register<Animation>(
        "Animation",
        [](Animation& a, const json& f, const ComponentContext& ctx) {
            ReadEnabled(a, f);
            Read(f, "playAutomatically", a.playAutomatically);
            if (auto* w = Get(f, "wrapMode")) {
                WrapMode mode = a.wrapMode;
                if (auto n = jsonchecks::Integer<int>(*w))
                    mode = static_cast<WrapMode>(*n);
                else if (w->is_string())
                    AnimationClip::ParseWrapMode(w->get<std::string>(), mode);
                a.wrapMode = mode;
            }
            if (auto* list = Get(f, "clips"); list && list->is_array()) {
                for (auto& e : *list) {
                    if (e.is_object() && e.contains("clip")) {
                        auto clip = ctx.Resolve<AnimationClip>(e["clip"]);
                        if (clip) a.AddClip(clip, e.value("name", clip->GetName()));
                    } else if (auto clip = ctx.Resolve<AnimationClip>(e)) {
                        a.AddClip(clip, clip->GetName());
                    }
                }
            }
            if (auto* c = Get(f, "clip")) {
                a.clip = ctx.Resolve<AnimationClip>(*c);
                bool listed = false;
                for (auto& s : a.states()) listed = listed || s->clip() == a.clip;
                if (a.clip && !listed) a.AddClip(a.clip, a.clip->GetName());
            }
        },
        [](const Animation& a) {
            json clips = json::array();
            for (auto& s : a.states())
                clips.push_back({{"name", s->name()}, {"clip", ComponentContext::RefOf(s->clip())}});
            return json{{"enabled", a.IsEnabled()},
                        {"clip", ComponentContext::RefOf(a.clip)},
                        {"clips", std::move(clips)},
                        {"playAutomatically", a.playAutomatically},
                        {"wrapMode", AnimationClip::WrapModeName(a.wrapMode)}};
        });

    ComponentRegistry::Register<Animator>(
        "Animator",
        [](Animator& a, const json& f, const ComponentContext& ctx) {
            ReadEnabled(a, f);
            Read(f, "speed", a.speed);
            Read(f, "updateMode", a.updateMode);
            if (auto* c = Get(f, "controller")) a.SetRuntimeAnimatorController(AnimatorController::FromJson(*c, ctx));
        },
        [](const Animator& a) {
            json j{{"enabled", a.IsEnabled()}, {"speed", a.speed}, {"updateMode", Write(a.updateMode)}};
            j["controller"] = a.runtimeAnimatorController() ? a.runtimeAnimatorController()->ToJson() : json(nullptr);
            return j;
        });
}

}  // namespace engine
