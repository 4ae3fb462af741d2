// Timelines and cutscene configurations on hostile data, played. The input is a bundle's
// manifest (clips, prefabs, `timeline`, `postprocessprofile` and `TimelineData` objects); the
// engine's writer writes it and, when it accepts it, every timeline is played by a
// PlayableDirector for a few frames, with a pause, a jump, an evaluation, a stop and a replay.
// Tracks are bound as a cutscene binds them: each top-level group to an object of the kind its
// TimelineData binding names (a camera, a light, a model with its animators), animation tracks
// to that object's Animator (with the objects and components their curves name below it),
// legacy animation, post-processing and light tracks to its Animation, PostProcessVolume and
// Light, activation and UI tracks to objects of their own, control clips' sources to objects
// under those names. The configuration's shadow projector prefab is instantiated.
//
// Oracles: the bundle loads; no component or mixer throws; a playing director's time stays
// within [0, duration]; an activation track's object is active exactly while one of its clips
// covers the time evaluated; every clip's weight is within [0, 1], and 0 outside its clip.

#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "camera/OVCutSceneComponents.h"
#include "camera/OVCutSceneData.h"
#include "engine/animation/Animation.h"
#include "engine/animation/Animator.h"
#include "engine/assets/AssetBundle.h"
#include "engine/assets/BundleWriter.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Prefab.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/timeline/PlayableDirector.h"
#include "engine/timeline/TimelineAsset.h"
#include "fuzz/FuzzSupport.h"

namespace {

using namespace engine;

std::vector<std::string>& Logged() {
    static std::vector<std::string> lines;
    return lines;
}

void CheckLog() {
    for (const std::string& line : Logged()) {
        if (line.find(" threw") != std::string::npos) {
            std::fprintf(stderr, "engine log: %s\n", line.c_str());
            OVFUZZ_CHECK(!"no component or mixer throws");
        }
    }
}

template <class T>
T* Ensure(GameObject* go) {
    if (T* c = go->GetComponent<T>()) return c;
    return go->AddComponent<T>();
}

// The object at `path` below root, made (with its parents) when missing; short paths only.
GameObject* At(GameObject* root, const std::string& path) {
    if (path.empty()) return root;
    if (path.size() > 64) return nullptr;
    GameObject* at = root;
    std::size_t from = 0;
    for (int depth = 0; from <= path.size() && depth < 4; ++depth) {
        const std::size_t slash = path.find('/', from);
        const std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
        if (part.empty()) return nullptr;
        Transform* child = at->GetTransform()->Find(part);
        at = child ? child->GetGameObject() : GameObject::Create(part, at);
        if (slash == std::string::npos) return at;
        from = slash + 1;
    }
    return nullptr;
}

// The object a top-level group stands for, by the kind its binding names.
GameObject* GroupObject(const std::string& name, const TimelineBindingData* binding) {
    GameObject* go = GameObject::Create(name.empty() ? "group" : name);
    if (!binding) return go;
    go->GetTransform()->SetPosition(binding->ObjectPos);
    switch (binding->ObjectType) {
        case EBindingObjectType::Camera:
            go->AddComponent<Camera>();
            break;
        case EBindingObjectType::Light:
            go->AddComponent<Light>();
            break;
        case EBindingObjectType::Audio:
            go->AddComponent<AudioSource>();
            break;
        case EBindingObjectType::None:
        case EBindingObjectType::UI:
            break;
        default:
            go->AddComponent<Animator>();
            go->AddComponent<Animation>();
    }
    return go;
}

struct Played {
    PlayableDirector* director = nullptr;
    // Activation tracks and the object each alone drives.
    std::vector<std::pair<const TimelineTrack*, GameObject*>> activations;
};

Played Bind(const std::shared_ptr<TimelineAsset>& timeline, const TimelineData* data, DirectorWrapMode mode) {
    Played p;
    GameObject* holder = GameObject::Create("director");
    p.director = holder->AddComponent<PlayableDirector>();
    p.director->playOnAwake = false;
    p.director->playableAsset = timeline;
    p.director->extrapolationMode = mode;
    holder->AddComponent<TimelineSkipFrameControler>()->SetDirector(p.director);

    std::set<std::string> references;
    int curves = 0;
    // Every output track below one top-level track binds to that track's object.
    std::vector<std::pair<const TimelineTrack*, GameObject*>> work;
    for (const auto& top : timeline->tracks) {
        const TimelineBindingData* binding = nullptr;
        if (data)
            for (const TimelineBindingData& b : data->BindingDatas)
                if (b.TrackGroup == top->name) {
                    binding = &b;
                    break;
                }
        GameObject* group = GroupObject(top->name, binding);
        work.clear();
        work.push_back({top.get(), group});
        p.director->SetGenericBinding(top.get(), group);
        for (std::size_t i = 0; i < work.size() && work.size() < 256; ++i)
            for (const auto& child : work[i].first->children) work.push_back({child.get(), group});
        for (const auto& [track, go] : work) {
            const std::string& type = track->type;
            if (type == "Animation") {
                p.director->SetGenericBinding(track, Ensure<Animator>(go));
                for (const TimelineClip& c : track->clips)
                    for (const TimelineCurve& curve : c.curves) {
                        if (++curves > 16) break;
                        GameObject* target = At(go, curve.path);
                        if (target && !TimelineAnimatedFields::FindComponent(*target, curve.component))
                            ComponentRegistry::Add(*target, curve.component, nlohmann::json::object(),
                                                   ComponentContext());
                    }
            } else if (type == "LegacyAnimationTrack") {
                p.director->SetGenericBinding(track, Ensure<Animation>(go));
            } else if (type == "PostProcessTrack") {
                p.director->SetGenericBinding(track, Ensure<PostProcessVolume>(go));
            } else if (type == "LightControlTrack") {
                p.director->SetGenericBinding(track, Ensure<Light>(go));
            } else if (type == "Activation" || type == "GameUITrack") {
                GameObject* own = GameObject::Create(track->name.empty() ? "track" : track->name, go);
                p.director->SetGenericBinding(track, own);
                if (type == "Activation" && !track->muted) p.activations.push_back({track, own});
            } else if (type == "Control") {
                for (const TimelineClip& c : track->clips)
                    if (references.size() < 16 && references.insert(c.sourceGameObject).second)
                        p.director->SetReferenceValue(c.sourceGameObject, GameObject::Create("source", go));
            } else if (!track->IsGroup()) {
                p.director->SetGenericBinding(track, go);
            }
        }
    }
    if (data && data->ShadowProjector) data->ShadowProjector->Instantiate();
    return p;
}

bool Covered(const TimelineTrack& t, double time) {
    for (const TimelineClip& c : t.clips)
        if (time >= c.start && time < c.end()) return true;
    return false;
}

void CheckWeights(const TimelineAsset& timeline) {
    int clips = 0;
    for (TimelineTrack* t : timeline.GetOutputTracks())
        for (const TimelineClip& c : t->clips) {
            if (++clips > 64) return;
            for (double at : {c.start - 1, c.start, c.start + c.duration * 0.25, c.start + c.duration * 0.5,
                              c.end() - c.blendOut * 0.5, c.end(), c.end() + 1}) {
                const float w = c.WeightAt(at);
                OVFUZZ_CHECK(w >= 0 && w <= 1);
                if (!(at >= c.start && at < c.end())) OVFUZZ_CHECK(w == 0);
            }
        }
}

// One frame, then the director's time and its activation tracks against what it evaluated.
void Frame(const std::vector<Played>& played, float dt) {
    std::vector<int> before;
    for (const Played& p : played) before.push_back(p.director->evaluationCount());
    Engine::Instance().Step(dt);
    CheckLog();
    for (std::size_t i = 0; i < played.size(); ++i) {
        const Played& p = played[i];
        const PlayableDirector& d = *p.director;
        OVFUZZ_CHECK(std::isfinite(d.time) && d.time >= 0);
        if (d.state() != PlayState::Playing || d.evaluationCount() == before[i]) continue;
        OVFUZZ_CHECK(d.time <= d.duration());
        for (const auto& [track, go] : p.activations)
            if (go->IsAlive()) OVFUZZ_CHECK(go->ActiveSelf() == Covered(*track, d.time));
    }
}

void Play(const std::vector<std::shared_ptr<Asset>>& assets, std::size_t variant) {
    std::vector<std::shared_ptr<TimelineAsset>> timelines;
    std::vector<const TimelineData*> data;
    for (const auto& a : assets) {
        if (auto t = std::dynamic_pointer_cast<TimelineAsset>(a)) timelines.push_back(t);
        if (auto d = std::dynamic_pointer_cast<TimelineData>(a)) data.push_back(d.get());
    }
    std::vector<Played> played;
    for (std::size_t i = 0; i < timelines.size() && i < 4; ++i) {
        CheckWeights(*timelines[i]);
        // A timeline's configuration is the one named after it, else the first there is.
        const TimelineData* config = data.empty() ? nullptr : data[0];
        for (const TimelineData* d : data)
            if (d->GetName() == timelines[i]->GetName() + "_data") config = d;
        const auto mode = static_cast<DirectorWrapMode>((variant + i) % 3);
        played.push_back(Bind(timelines[i], config, mode));
    }
    if (played.empty()) return;
    for (Played& p : played) p.director->Play();
    for (int i = 0; i < 3; ++i) Frame(played, 0.3f);
    for (Played& p : played) {
        p.director->time = p.director->duration() * 0.5;
        p.director->Pause();
    }
    Frame(played, 0.3f);
    for (Played& p : played) {
        p.director->Play();
        p.director->Evaluate();
    }
    Frame(played, 0.7f);
    for (Played& p : played) p.director->Stop();
    Frame(played, 0.1f);
    for (Played& p : played) p.director->Play();
    Frame(played, 2.0f);
    Frame(played, 0.05f);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ovfuzz::RegisterBundleTypes();
    Engine::Instance().SetLogHandler([](std::string_view line) {
        if (Logged().size() < 256) Logged().emplace_back(line);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = ovfuzz::Scratch() + "/timeline.bundle";
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    Logged().clear();
    if (!BundleWriter::WriteBundle(text, {}, path, error)) {
        OVFUZZ_CHECK(!error.empty());
        return 0;
    }
    AssetBundle* bundle = AssetBundle::LoadFromFile(path);
    OVFUZZ_CHECK(bundle != nullptr);
    Play(bundle->LoadAllAssets(), size);
    bundle->Unload(true);
    ovfuzz::ClearWorld();
    CheckLog();
    Logged().clear();
    return 0;
}
