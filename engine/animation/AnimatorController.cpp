/*
 * Converts a controller between its JSON form and layers of states, and copies it. Reading goes
 * from controller to layer to state, and each level builds a longer location text so that a logged
 * error names the exact place. Entries of the wrong form are passed over rather than ending the
 * read. The order of layers and states is kept both ways, which matters because an Animator refers
 * to them by index.
 */
#include "engine/animation/AnimatorController.h"

#include <algorithm>

#include "engine/assets/AssetStore.h"
#include "engine/core/Engine.h"

namespace engine {

// Clips are compared by pointer, so two separate clips with equal names are both listed. The
// search is linear in the clips found so far.
std::vector<std::shared_ptr<AnimationClip>> AnimatorController::animationClips() const {
    std::vector<std::shared_ptr<AnimationClip>> out;
    for (auto& l : layers)
        for (auto& s : l.states)
            if (s.clip && std::find(out.begin(), out.end(), s.clip) == out.end()) out.push_back(s.clip);
    return out;
}

namespace {

// A text field of the controller, kept in out when absent; any other kind of value is of the
// wrong form, logged and left out, so the rest of the controller is still read.
void ReadText(const nlohmann::json& o, const char* key, std::string& out, const std::string& where) {
    auto it = o.find(key);
    if (it == o.end()) return;
    if (it->is_string()) {
        out = it->get<std::string>();
        return;
    }
    Engine::LogError(where + ": \"" + key + "\" must be a text, not " + it->type_name() + "; it is left out");
}

}  // namespace

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const nlohmann::json& v, const ComponentContext& ctx) {
    // Null here means no controller at all, whereas an object without a "layers" array gives a
    // controller with no layers.
    if (!v.is_object()) return nullptr;
    std::string name = "AnimatorController";
    // The name is read first because the asset is created with it and the error texts quote it.
    ReadText(v, "name", name, "Animator controller");
    auto controller = AssetStore::Create<AnimatorController>(name);
    const std::string where = "Animator controller '" + name + "'";
    auto layers = v.find("layers");
    if (layers == v.end() || !layers->is_array()) return controller;
    for (std::size_t li = 0; li < layers->size(); ++li) {
        const nlohmann::json& lj = (*layers)[li];
        // A skipped entry still counts in li, so logged numbers are positions in the JSON array
        // and may be higher than the index in the controller.
        if (!lj.is_object()) continue;
        const std::string inLayer = where + ", layer " + std::to_string(li);
        Layer layer;
        // A missing or wrongly formed name keeps the default given in Layer.
        ReadText(lj, "name", layer.name, inLayer);
        ReadText(lj, "defaultState", layer.defaultState, inLayer);
        if (auto states = lj.find("states"); states != lj.end() && states->is_array()) {
            for (std::size_t si = 0; si < states->size(); ++si) {
                const nlohmann::json& sj = (*states)[si];
                if (!sj.is_object()) continue;
                const std::string inState = inLayer + ", state " + std::to_string(si);
                State s;
                ReadText(sj, "name", s.name, inState);
                if (auto c = sj.find("clip"); c != sj.end()) s.clip = ctx.Resolve<AnimationClip>(*c);
                if (auto sp = sj.find("speed"); sp != sj.end()) {
                    if (sp->is_number())
                        s.speed = sp->get<float>();
                    else
                        Engine::LogError(inState + ": \"speed\" must be a number, not " + sp->type_name() +
                                         "; it is left out");
                }
                ReadText(sj, "next", s.next, inState);
                layer.states.push_back(std::move(s));
            }
        }
        controller->layers.push_back(std::move(layer));
    }
    return controller;
}

// Writes every field that FromJson reads, defaults included, with the clips as references rather
// than their contents.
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
    // The layers and states are copied by value, so changing them in the copy leaves this
    // controller alone; the clips are shared pointers and stay common to both.
    copy->layers = layers;
    return copy;
}

}  // namespace engine
