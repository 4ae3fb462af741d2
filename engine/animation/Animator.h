#pragma once
// The state-machine animator: per layer one current state whose normalised time (seconds over
// the clip's length, growing past 1 as the state runs on) advances with the frame time times the
// animator's and the state's speeds, in Update. Play takes effect at the next update, so the
// state reported right after Play is still the one before it. A state whose clip has run to its
// end goes on to its exit state when it has one.
//
// State hashes are StringToHash of the state's name (short name) and of "<layer>.<state>" (full
// path): the CRC-32 (IEEE) of the UTF-8 bytes, as a signed 32-bit value; "" hashes to 0.

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/AnimatorController.h"
#include "engine/scene/Component.h"

namespace engine {

struct AnimatorStateInfo {
    int fullPathHash = 0;
    int shortNameHash = 0;
    float normalizedTime = 0;
    float length = 0;  // seconds
    float speed = 1;   // the state's speed
    bool loop = false;
    // The name (short, or "<layer>.<state>") hashes to this state's short or full-path hash.
    bool IsName(std::string_view name) const;
};

class Animator : public Behaviour {
public:
    enum class UpdateMode { Normal = 0, UnscaledTime = 2 };
    static constexpr float kKeepTime = -std::numeric_limits<float>::infinity();

    Animator() = default;

    static int StringToHash(std::string_view name);

    // Setting a controller puts every layer in its default state at time 0.
    const std::shared_ptr<AnimatorController>& runtimeAnimatorController() const { return m_Controller; }
    void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller);

    float speed = 1;
    UpdateMode updateMode = UpdateMode::Normal;

    int layerCount() const { return static_cast<int>(m_Layers.size()); }
    std::string GetLayerName(int layer) const;
    int GetLayerIndex(std::string_view name) const;  // -1 when none

    // Layer -1: the first layer holding the state. normalizedTime kKeepTime: a different state
    // starts at 0, the current one goes on. Hash 0 is the layer's current state. An unknown state is
    // logged and nothing changes.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = kKeepTime);
    void Play(int stateNameHash, int layer = -1, float normalizedTime = kKeepTime);
    // The same, at once rather than at the next update.
    void PlayNow(int stateNameHash, int layer = -1, float normalizedTime = kKeepTime);

    // Default info (all 0) for a layer that does not exist.
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;
    // Whether a Play waits for the next update on that layer.
    bool HasPendingPlay(int layer) const;

    void SetFloat(std::string_view name, float value) { m_Floats[std::string(name)] = value; }
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value) { m_Ints[std::string(name)] = value; }
    int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value) { m_Bools[std::string(name)] = value; }
    bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name) { m_Bools[std::string(name)] = true; }
    void ResetTrigger(std::string_view name) { m_Bools[std::string(name)] = false; }

    void Update() override;
    // One animator update of dt seconds (Update does it with the frame time of its update mode).
    void Advance(float dt);

private:
    struct LayerState {
        int state = -1;  // index into the layer's states, -1 when the layer has none
        float time = 0;  // seconds in the state, before its speed
        bool pending = false;
        int pendingState = -1;
        float pendingTime = 0;
    };
    const AnimatorController::State* StateAt(int layer, int index) const;
    float StateLength(int layer, int index) const;
    bool Resolve(int hash, int layer, int& outLayer, int& outState) const;
    void Apply(int layer, int state, float normalizedTime);

    std::shared_ptr<AnimatorController> m_Controller;
    std::vector<LayerState> m_Layers;
    std::map<std::string, float, std::less<>> m_Floats;
    std::map<std::string, int, std::less<>> m_Ints;
    std::map<std::string, bool, std::less<>> m_Bools;
};

}  // namespace engine
