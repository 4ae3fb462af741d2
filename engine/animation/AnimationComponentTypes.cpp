/*
 * Ties the fields of Animation and Animator to JSON, so that components can be read from data and
 * written back. Each Custom entry pairs a reader with a writer for one key, and the readers here
 * return early when their key is absent, which leaves the component as it was. The entries of
 * Animation depend on their order: the reader of the default clip looks through the states that
 * the "clips" reader has added.
 */
#include "engine/animation/AnimationComponentTypes.h"

#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/ui/FieldJson.h"

namespace engine {

namespace {

using nlohmann::json;
using namespace fieldjson;

void RegisterAnimation() {
    FieldTable<Animation>()
        .Enabled()
        .Member("playAutomatically", &Animation::playAutomatically)
        // A number or a name; written as the name.
        .Custom(
            [](Animation& a, const json& f, const ComponentContext&) {
                auto* w = Get(f, "wrapMode");
                if (!w) return;
                // Starts from the present mode, so a value that is neither an integer nor a text
                // changes nothing.
                WrapMode mode = a.wrapMode;
                if (auto n = jsonchecks::Integer<int>(*w))
                    mode = static_cast<WrapMode>(*n);
                else if (w->is_string())
                    AnimationClip::ParseWrapMode(w->get<std::string>(), mode);
                a.wrapMode = mode;
            },
            [](const Animation& a, json& j) { j["wrapMode"] = AnimationClip::WrapModeName(a.wrapMode); })
        // The states: {"name": state name, "clip": reference}, or plain clip references.
        .Custom(
            [](Animation& a, const json& f, const ComponentContext& ctx) {
                auto* list = Get(f, "clips");
                if (!list || !list->is_array()) return;
                for (auto& e : *list) {
                    // A plain reference is an object too, so the "clip" key is what tells the two
                    // forms apart; {"$ref": ...} has none and goes to the other branch.
                    if (e.is_object() && e.contains("clip")) {
                        auto clip = ctx.Resolve<AnimationClip>(e["clip"]);
                        // A name of the wrong form falls back to the clip's own, as a missing one does.
                        const auto name = e.find("name");
                        // An entry whose clip does not resolve is dropped, and the rest of the
                        // list is still read.
                        if (clip) {
                            a.AddClip(clip, name != e.end() && name->is_string() ? name->get<std::string>()
                                                                                  : clip->GetName());
                        }
                    } else if (auto clip = ctx.Resolve<AnimationClip>(e)) {
                        a.AddClip(clip, clip->GetName());
                    }
                }
            },
            [](const Animation& a, json& j) {
                json clips = json::array();
                // Written in the long form throughout, since a state's name may differ from its
                // clip's.
                for (auto& s : a.states())
                    clips.push_back({{"name", s->name()}, {"clip", ComponentContext::RefOf(s->clip())}});
                j["clips"] = std::move(clips);
            })
        // After the states: the default clip gets a state of its own when the list lacks it.
        .Custom(
            [](Animation& a, const json& f, const ComponentContext& ctx) {
                auto* c = Get(f, "clip");
                if (!c) return;
                a.clip = ctx.Resolve<AnimationClip>(*c);
                bool listed = false;
                // Compares the clip itself, not names: a default clip already listed under another
                // state name gets no second state.
                for (auto& s : a.states()) listed = listed || s->clip() == a.clip;
                if (a.clip && !listed) a.AddClip(a.clip, a.clip->GetName());
            },
            [](const Animation& a, json& j) { j["clip"] = ComponentContext::RefOf(a.clip); })
        .Register("Animation");
}

void RegisterAnimator() {
    FieldTable<Animator>()
        .Enabled()
        .Member("speed", &Animator::speed)
        .Member("updateMode", &Animator::updateMode)
        .Custom(
            [](Animator& a, const json& f, const ComponentContext& ctx) {
                // A value that is not an object gives a null controller, which leaves the animator
                // without layers; a missing key keeps the present one.
                if (auto* c = Get(f, "controller"))
                    a.SetRuntimeAnimatorController(AnimatorController::FromJson(*c, ctx));
            },
            [](const Animator& a, json& j) {
                j["controller"] =
                    a.runtimeAnimatorController() ? a.runtimeAnimatorController()->ToJson() : json(nullptr);
            })
        .Register("Animator");
}

}  // namespace

void RegisterAnimationComponentTypes() {
    RegisterAnimation();
    RegisterAnimator();
}

}  // namespace engine
