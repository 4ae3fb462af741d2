#include "engine/animation/AnimatorController.h"

#include <algorithm>

#include "engine/assets/AssetStore.h"

namespace engine {

std::vector<std::shared_ptr<AnimationClip>> AnimatorController::animationClips() const {
    std::vector<std::shared_ptr<AnimationClip>> out;
    for (auto& l : layers)
        for (auto& s : l.states)
            if (s.clip && std::find(out.begin(), out.end(), s.clip) == out.end()) out.push_back(s.clip);
    return out;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& v, const ComponentContext& ctx) {
    if (!v.is_object()) return nullptr;
    auto controller = AssetStore::Create<AnimatorController>(v.value("name", std::string("AnimatorController")));
    auto layers = v.find("layers");
    if (layers == v.end() || !layers->is_array()) return controller;
    for (auto& lj : *layers) {
        if (!lj.is_object()) continue;
        Layer layer;
        layer.name = lj.value("name", layer.name);
        layer.defaultState = lj.value("defaultState", std::string());
        if (auto states = lj.find("states"); states != lj.end() && states->is_array()) {
            for (auto& sj : *states) {
                if (!sj.is_object()) continue;
                State s;
                s.name = sj.value("name", std::string());
                if (auto c = sj.find("clip"); c != sj.end()) s.clip = ctx.Resolve<AnimationClip>(*c);
                if (auto sp = sj.find("speed"); sp != sj.end() && sp->is_number()) s.speed = sp->get<float>();
                s.next = sj.value("next", std::string());
                layer.states.push_back(std::move(s));
            }
        }
        controller->layers.push_back(std::move(layer));
    }
    return controller;
}

nlohmann::json AnimatorController::ToJson() const {
    nlohmann::json layersJson = nlohmann::json::array();
    for (auto& l : layers) {
        nlohmann::json states = nlohmann::json::array();
        for (auto& s : l.states)
            states.push_back(
                {{"name", s.name}, {"clip", ComponentContext::RefOf(s.clip)}, {"speed", s.speed}, {"next", s.next}});
        layersJson.push_back({{"name", l.name}, {"defaultState", l.defaultState}, {"states", std::move(states)}});
    }
    return {{"name", GetName()}, {"layers", std::move(layersJson)}};
}

std::shared_ptr<Asset> AnimatorController::CloneAsset() const {
    auto copy = std::make_shared<AnimatorController>(GetName());
    copy->layers = layers;
    return copy;
}

}  // namespace engine
