#pragma once
// The state machine an Animator runs: layers of named states, each playing one clip at a speed,
// with a default state per layer and, optionally, the state to go to when a state's clip has run
// to its end (its exit transition). Parameters live on the Animator; no transition reads them.
//
// Bundles carry a controller inline in the Animator's fields (see Animator).

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/AnimationClip.h"
#include "engine/assets/Asset.h"
#include "engine/assets/ComponentContext.h"

namespace engine {

class AnimatorController final : public Asset {
public:
    struct State {
        std::string name;
        std::shared_ptr<AnimationClip> clip;  // a state without a clip lasts one second
        float speed = 1;
        std::string next;  // "" for none
    };
    struct Layer {
        std::string name = "Base Layer";
        std::vector<State> states;
        std::string defaultState;  // "" for the first state
    };

    explicit AnimatorController(std::string name = {}) : Asset(std::move(name)) {}

    std::vector<Layer> layers;

    // Every clip of every state, without repeats, in layer and state order.
    std::vector<std::shared_ptr<AnimationClip>> animationClips() const;

    // {"layers": [{"name": ..., "defaultState": ..., "states": [{"name": ..., "clip": {"$ref": ...},
    //  "speed": 1, "next": ""}]}]}; clips resolve through the context. A field of the wrong form
    // (a name that is not a text) is logged and left out; the rest of the controller is read.
    static std::shared_ptr<AnimatorController> FromJson(const nlohmann::json& value, const ComponentContext& ctx);
    nlohmann::json ToJson() const;

protected:
    std::shared_ptr<Asset> CloneAsset() const override;
};

}  // namespace engine
