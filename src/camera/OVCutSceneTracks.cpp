/*
 * Implements the behaviours and mixers of four cutscene track kinds and registers them with the
 * timeline under their type names. Registration gives each kind a reader, which fills a template
 * behaviour from a clip's JSON fields, and a factory for the track's mixer. During an evaluation
 * the UI and animation clips first note their local time, then the mixer combines those notes and
 * the authored fields with the clip weights and writes to the bound object. The UI kind differs:
 * its target is handed to the clips when the mixer is made, and it acts through the scripts. The
 * light mixer alone remembers what it changed and puts it back when destroyed.
 */
#include "camera/OVCutSceneTracks.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/text/Format.h"
#include "engine/timeline/PlayableDirector.h"
#include "script/OVLuaScripteManager.h"

using json = nlohmann::json;

// ---- GameUITrack ----

void GameUIBehaviour::ProcessFrame(double localTime, double duration, engine::Object*) {
    // Show reads this duration, so the clip's own step has to come before the mixer's; otherwise
    // the quick-time dialog would be told 0 in the first evaluation.
    m_fPlayDuration = static_cast<float>(duration);
    m_fPlayTime = static_cast<float>(localTime);
}

// The scripts can veto the dialog by name, and then neither the play call nor the activation
// happens. Nothing here remembers an earlier Show, so the play function is called again in each
// evaluation in which the mixer picks this clip.
void GameUIBehaviour::Show() {
    engine::GameObject* go = TargetObject.Get();
    if (!go) return;
    const std::string name = go->GetName();
    if (OVLuaScripteManager::Instance().CallLuaBool("uiperformance.isNeedHideUIByConfigParam", name)) return;
    // The quick-time dialog also learns how long its clip lasts.
    const std::string params = name == "uicsqte" ? engine::Format("{0}|{1}", Params, m_fPlayDuration) : Params;
    OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVCutSceneManager.onGameUIBehaviourPlay", name, params);
    // The target is fetched afresh because the script call may have destroyed the dialog; go must
    // not be used after that call.
    if (engine::GameObject* again = TargetObject.Get()) again->SetActive(true);
}

// The scripts hear of the pause while the object is still active, and the object is switched off
// afterwards if it still exists.
void GameUIBehaviour::Hide() {
    engine::GameObject* go = TargetObject.Get();
    if (!go) return;
    OVLuaScripteManager::Instance().CallLuaFunctionGuarded("OVCutSceneManager.onGameUIBehaviourPause", go->GetName());
    if (engine::GameObject* again = TargetObject.Get()) again->SetActive(false);
}

// At most one clip acts per evaluation: the first with weight is shown and the search ends there.
// Without any weight the last clip is hidden, which is enough because the clips of a track share
// one dialog. Weights 0, 1, 0 show the second clip; 0, 0, 0 hide through the third.
void GameUIMixerBehaviour::ProcessFrame(const std::vector<engine::MixerInput>& inputs, engine::Object*) {
    if (inputs.empty()) return;
    for (const engine::MixerInput& in : inputs) {
        if (in.weight > 0) {
            if (auto* b = dynamic_cast<GameUIBehaviour*>(in.behaviour)) b->Show();
            return;
        }
    }
    if (auto* b = dynamic_cast<GameUIBehaviour*>(inputs.back().behaviour)) b->Hide();
}

// ---- LegacyAnimationTrack ----

void LegacyAnimationBehaviour::ProcessFrame(double localTime, double, engine::Object* binding) {
    auto* anim = dynamic_cast<engine::Animation*>(binding);
    // The time is noted only once the animation has a state for the clip. The mixer adds a missing
    // clip later in the same evaluation, so that first time it uses the StateTime read from the
    // JSON.
    if (anim && animationClip && anim->GetState(animationClip->GetName())) StateTime = static_cast<float>(localTime);
}

// Poses the animation by hand instead of letting it play: playback is stopped, the state of each
// clip gets its time and weight, and a single Sample applies the blend.
void LegacyAnimationMixerBehaviour::ProcessFrame(const std::vector<engine::MixerInput>& inputs,
                                                 engine::Object* binding) {
    auto* anim = dynamic_cast<engine::Animation*>(binding);
    if (!anim) return;
    m_TrackBinding = anim;
    anim->Stop();
    // The list holds the names already reset in this evaluation, so it has to start empty each
    // time.
    m_PlayingAnimationState.clear();
    for (const engine::MixerInput& in : inputs) {
        auto* b = dynamic_cast<LegacyAnimationBehaviour*>(in.behaviour);
        if (!b || !b->animationClip) continue;
        const std::string& name = b->animationClip->GetName();
        engine::AnimationState* state = anim->GetState(name);
        if (!state) {
            anim->AddClip(b->animationClip, name);
            state = anim->GetState(name);
            if (!state) continue;
        }
        // Two timeline clips may use the same animation clip and so share one state, which is
        // reset only the first time it is met. With "run" at weight 1 followed by "run" at weight
        // 0, a second reset would wipe the pose the first had just set. If both have weight, the
        // later one's time and weight stand.
        if (std::find(m_PlayingAnimationState.begin(), m_PlayingAnimationState.end(), name) ==
            m_PlayingAnimationState.end()) {
            m_PlayingAnimationState.push_back(name);
            state->speed = 1;
            state->layer = 1;
            state->time = 0;
            state->weight = 0;
            state->enabled = false;
        }
        if (in.weight > 0) {
            state->time = b->StateTime;
            state->weight = in.weight;
            state->enabled = true;
        }
    }
    anim->Sample();
}

// ---- PostProcessTrack ----

void PostProcessMixerBehaviour::ProcessFrame(const std::vector<engine::MixerInput>& inputs, engine::Object* binding) {
    auto* volume = dynamic_cast<engine::PostProcessVolume*>(binding);
    if (!volume) return;
    // Values are not blended here: each clip with weight writes its settings outright, so where
    // two overlap the later input wins whatever the weights. When no clip has weight nothing is
    // written and the profile keeps its last values.
    for (const engine::MixerInput& in : inputs) {
        auto* b = dynamic_cast<PostProcessBehaviour*>(in.behaviour);
        if (!b || in.weight <= 0) continue;
        engine::PostProcessProfile* p = volume->profile();
        // An effect the profile does not have is skipped. Disabling one only clears its flag and
        // leaves its other values as they were.
        if (p->depthOfField) {
            p->depthOfField->enabled = b->Dof_Enabled;
            if (b->Dof_Enabled) {
                p->depthOfField->focusDistance = b->Dof_FocusDistance;
                p->depthOfField->aperture = b->Dof_Aperture;
                p->depthOfField->focalLength = b->Dof_FocalLength;
            }
        }
        if (p->bloom) {
            p->bloom->enabled = b->Bloom_Enabled;
            if (b->Bloom_Enabled) {
                p->bloom->intensity = b->Bloom_Intensity;
                p->bloom->threshold = b->Bloom_Threshold;
                p->bloom->softKnee = b->Bloom_SoftKnee;
                p->bloom->color = b->Bloom_Color;
            }
        }
        if (p->ambientOcclusion) {
            p->ambientOcclusion->enabled = b->AO_Enabled;
            if (b->AO_Enabled) {
                p->ambientOcclusion->intensity = b->AO_Intensity;
                p->ambientOcclusion->thicknessModifier = b->AO_ThicknessModifier;
                p->ambientOcclusion->color = b->AO_Color;
            }
        }
    }
}

// ---- LightControlTrack ----

void LightControlMixerBehaviour::ProcessFrame(const std::vector<engine::MixerInput>& inputs, engine::Object* binding) {
    auto* light = dynamic_cast<engine::Light*>(binding);
    if (!light) return;
    m_TrackBinding = light;
    // The light's own values are taken once, before the first write; a later reading would pick up
    // values this mixer had blended. They fill in for missing clip weight and are what OnDestroy
    // puts back.
    if (!m_FirstFrameHappened) {
        m_DefaultColor = light->color;
        m_DefaultIntensity = light->intensity;
        m_DefaultBounceIntensity = light->bounceIntensity;
        m_DefaultRange = light->range;
        m_FirstFrameHappened = true;
    }
    engine::Color c{0, 0, 0, 0};
    float intensity = 0, bounce = 0, range = 0, total = 0;
    for (const engine::MixerInput& in : inputs) {
        auto* b = dynamic_cast<LightControlBehaviour*>(in.behaviour);
        if (!b) continue;
        const float w = in.weight;
        c.r += w * b->color.r;
        c.g += w * b->color.g;
        c.b += w * b->color.b;
        c.a += w * b->color.a;
        intensity += w * b->intensity;
        bounce += w * b->bounceIntensity;
        range += w * b->range;
        total += w;
    }
    // The weight the clips leave over goes to the light's own values. With an own intensity of 2
    // and one clip of intensity 6 at weight 0.25, the result is 1.5 + 0.75 * 2 = 3. With no clip
    // active the rest is 1 and the light shows its own values.
    const float rest = 1 - total;
    light->color = {c.r + rest * m_DefaultColor.r, c.g + rest * m_DefaultColor.g, c.b + rest * m_DefaultColor.b,
                    c.a + rest * m_DefaultColor.a};
    light->intensity = intensity + rest * m_DefaultIntensity;
    light->bounceIntensity = bounce + rest * m_DefaultBounceIntensity;
    light->range = range + rest * m_DefaultRange;
}

// Gives the light its own values back if it still exists. The binding is empty when no frame was
// processed, so the zero-initialised defaults are not written to a light in that case.
void LightControlMixerBehaviour::OnDestroy(engine::Object*) {
    m_FirstFrameHappened = false;
    if (engine::Light* light = m_TrackBinding.Get()) {
        light->color = m_DefaultColor;
        light->intensity = m_DefaultIntensity;
        light->bounceIntensity = m_DefaultBounceIntensity;
        light->range = m_DefaultRange;
    }
}

// ---- registration ----

namespace {

// A missing key or a value of another type leaves v untouched, so the defaults declared in the
// behaviour stand. ReadFloat and ReadColor follow the same rule.
void ReadBool(const json& f, const char* key, bool& v) {
    if (auto it = f.find(key); it != f.end() && it->is_boolean()) v = it->get<bool>();
}
void ReadFloat(const json& f, const char* key, float& v) {
    if (auto it = f.find(key); it != f.end() && it->is_number()) v = it->get<float>();
}
void ReadColor(const json& f, const char* key, engine::Color& v) {
    auto it = f.find(key);
    if (it == f.end() || !it->is_array() || it->size() != 4) return;
    // All four items are checked before the first is used, so a colour is taken whole or not at
    // all.
    for (auto& n : *it)
        if (!n.is_number()) return;
    v = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(), (*it)[3].get<float>()};
}

// The mixer made here ignores the director, the track and the clip copies; a kind that needs them
// replaces createMixer, as the UI kind does below.
template <class B, class M>
engine::TimelineTrackKind Kind(
    std::function<std::shared_ptr<engine::ClipBehaviour>(const json&, const engine::TimelineAsset::Finder&)> read) {
    engine::TimelineTrackKind k;
    k.readTemplate = std::move(read);
    k.createMixer = [](engine::PlayableDirector&, const engine::TimelineTrack&,
                       const std::vector<engine::ClipBehaviour*>&) {
        return std::unique_ptr<engine::TrackMixer>(std::make_unique<M>());
    };
    return k;
}

}  // namespace

void RegisterCutSceneTrackKinds() {
    engine::TimelineTrackKind ui = Kind<GameUIBehaviour, GameUIMixerBehaviour>([](const json& f, const auto&) {
        auto b = std::make_shared<GameUIBehaviour>();
        if (auto it = f.find("Params"); it != f.end() && it->is_string()) b->Params = it->get<std::string>();
        return b;
    });
    // The dialog bound to the track becomes every clip copy's target.
    ui.createMixer = [](engine::PlayableDirector& director, const engine::TimelineTrack& track,
                        const std::vector<engine::ClipBehaviour*>& copies) {
        // The binding is read once, when the mixer is made, so the dialog has to be bound to the
        // track before that. Otherwise TargetObject stays empty and Show and Hide return without
        // calling the scripts.
        auto* target = dynamic_cast<engine::GameObject*>(director.GetGenericBinding(&track));
        if (target)
            for (engine::ClipBehaviour* c : copies)
                if (auto* b = dynamic_cast<GameUIBehaviour*>(c)) b->TargetObject = target;
        return std::unique_ptr<engine::TrackMixer>(std::make_unique<GameUIMixerBehaviour>());
    };
    engine::TimelineTrackKinds::Register("GameUITrack", std::move(ui));

    engine::TimelineTrackKinds::Register(
        "LegacyAnimationTrack",
        Kind<LegacyAnimationBehaviour, LegacyAnimationMixerBehaviour>(
            [](const json& f, const engine::TimelineAsset::Finder& find) {
                auto b = std::make_shared<LegacyAnimationBehaviour>();
                ReadFloat(f, "StateTime", b->StateTime);
                // The clip is named either by a plain string or by an object: "run" and {"$ref":
                // "run"} both look up "run". If the name finds nothing or an asset of another
                // type, animationClip stays null and the mixer passes over the clip.
                if (auto it = f.find("animationClip"); it != f.end() && find) {
                    std::string name;
                    if (it->is_string())
                        name = it->get<std::string>();
                    else if (it->is_object() && it->contains("$ref") && (*it)["$ref"].is_string())
                        name = (*it)["$ref"].get<std::string>();
                    if (!name.empty()) b->animationClip = std::dynamic_pointer_cast<engine::AnimationClip>(find(name));
                }
                return b;
            }));

    engine::TimelineTrackKinds::Register(
        "PostProcessTrack", Kind<PostProcessBehaviour, PostProcessMixerBehaviour>([](const json& f, const auto&) {
            // Fields absent from the JSON keep the header's defaults; a clip without Dof_Aperture,
            // for example, uses 5.6.
            auto b = std::make_shared<PostProcessBehaviour>();
            ReadBool(f, "Dof_Enabled", b->Dof_Enabled);
            ReadFloat(f, "Dof_FocusDistance", b->Dof_FocusDistance);
            ReadFloat(f, "Dof_Aperture", b->Dof_Aperture);
            ReadFloat(f, "Dof_FocalLength", b->Dof_FocalLength);
            ReadBool(f, "Bloom_Enabled", b->Bloom_Enabled);
            ReadFloat(f, "Bloom_Intensity", b->Bloom_Intensity);
            ReadFloat(f, "Bloom_Threshold", b->Bloom_Threshold);
            ReadFloat(f, "Bloom_SoftKnee", b->Bloom_SoftKnee);
            ReadColor(f, "Bloom_Color", b->Bloom_Color);
            ReadBool(f, "AO_Enabled", b->AO_Enabled);
            ReadFloat(f, "AO_Intensity", b->AO_Intensity);
            ReadFloat(f, "AO_ThicknessModifier", b->AO_ThicknessModifier);
            ReadColor(f, "AO_Color", b->AO_Color);
            return b;
        }));

    engine::TimelineTrackKinds::Register(
        "LightControlTrack", Kind<LightControlBehaviour, LightControlMixerBehaviour>([](const json& f, const auto&) {
            auto b = std::make_shared<LightControlBehaviour>();
            ReadColor(f, "color", b->color);
            ReadFloat(f, "intensity", b->intensity);
            ReadFloat(f, "bounceIntensity", b->bounceIntensity);
            ReadFloat(f, "range", b->range);
            return b;
        }));
}
