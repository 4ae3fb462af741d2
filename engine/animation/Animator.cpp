/*
 * Runs the layered state machine of a controller. Play turns a name or hash into a layer and state
 * index and parks the request on that layer; Advance, called by Update, applies it, moves the
 * layer's time on and follows exit transitions. The entries of m_Layers match the controller's
 * layers by index and are rebuilt when a controller is set, so both lists must keep the same order
 * and size. Loading this code also registers the component types, through a static initialiser.
 */
#include "engine/animation/Animator.h"

#include <algorithm>
#include <cmath>

#include "engine/animation/AnimationComponentTypes.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {
// The types travel in bundles whenever this layer is linked in.
const bool s_registered = (RegisterAnimationComponentTypes(), true);
}  // namespace

namespace {

// Works bit by bit on the reflected polynomial, without a table. Reading the text as unsigned char
// keeps bytes above 127 from being sign-extended into the upper bits of crc.
std::uint32_t Crc32(std::string_view text) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : text) {
        crc ^= c;
        // 0u - (crc & 1u) is all ones when the low bit is set and 0 otherwise, so the polynomial
        // is mixed in only for a set bit, without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// The parameter maps compare with std::less<>, so find takes the string_view without building a
// string. A name that was never set gives the fallback.
template <class M, class V>
V Lookup(const M& map, std::string_view name, V fallback) {
    auto it = map.find(name);
    return it == map.end() ? fallback : it->second;
}

}  // namespace

int Animator::StringToHash(std::string_view name) { return static_cast<int>(Crc32(name)); }

bool AnimatorStateInfo::IsName(std::string_view name) const {
    const int h = Animator::StringToHash(name);
    return h == shortNameHash || h == fullPathHash;
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller) {
    m_Controller = std::move(controller);
    // Dropping the old layers also drops their times and any waiting Play, whose state indices
    // belong to the old controller.
    m_Layers.clear();
    if (!m_Controller) return;
    for (auto& l : m_Controller->layers) {
        LayerState ls;
        for (std::size_t i = 0; i < l.states.size(); ++i)
            if (l.states[i].name == l.defaultState) ls.state = static_cast<int>(i);
        // A default name that matches no state falls back to the first one; a layer without states
        // stays at -1, which StateAt answers with null.
        if (ls.state < 0 && !l.states.empty()) ls.state = 0;
        m_Layers.push_back(ls);
    }
}

std::string Animator::GetLayerName(int layer) const {
    if (!m_Controller || layer < 0 || layer >= static_cast<int>(m_Controller->layers.size())) return {};
    return m_Controller->layers[layer].name;
}

int Animator::GetLayerIndex(std::string_view name) const {
    if (!m_Controller) return -1;
    for (std::size_t i = 0; i < m_Controller->layers.size(); ++i)
        if (m_Controller->layers[i].name == name) return static_cast<int>(i);
    return -1;
}

// The pointer leads into the controller's own vector, so it must not be kept across a change to
// that layer's states.
const AnimatorController::State* Animator::StateAt(int layer, int index) const {
    if (!m_Controller || layer < 0 || layer >= static_cast<int>(m_Controller->layers.size())) return nullptr;
    auto& states = m_Controller->layers[layer].states;
    if (index < 0 || index >= static_cast<int>(states.size())) return nullptr;
    return &states[index];
}

float Animator::StateLength(int layer, int index) const {
    const AnimatorController::State* s = StateAt(layer, index);
    if (!s) return 0;
    return s->clip ? s->clip->length : 1.0f;
}

// Shared by Play, PlayNow and the exit transitions. The outputs are written only on success, and
// the first match in layer and state order wins.
bool Animator::Resolve(int hash, int layer, int& outLayer, int& outState) const {
    if (!m_Controller) return false;
    const int count = static_cast<int>(m_Controller->layers.size());
    // Hash 0 names the layer's current state.
    if (hash == 0) {
        const int l = layer < 0 ? 0 : layer;
        if (l >= count || l >= static_cast<int>(m_Layers.size())) return false;
        const int s = m_Layers[l].state;
        if (s < 0 || s >= static_cast<int>(m_Controller->layers[l].states.size())) return false;
        outLayer = l;
        outState = s;
        return true;
    }
    // One loop serves both cases: with 3 layers, layer -1 visits 0, 1 and 2, layer 1 visits only
    // 1, and layer 3 visits none, so the search fails.
    for (int l = (layer < 0 ? 0 : layer); l < (layer < 0 ? count : std::min(layer + 1, count)); ++l) {
        auto& states = m_Controller->layers[l].states;
        for (std::size_t i = 0; i < states.size(); ++i) {
            if (StringToHash(states[i].name) == hash ||
                StringToHash(m_Controller->layers[l].name + "." + states[i].name) == hash) {
                outLayer = l;
                outState = static_cast<int>(i);
                return true;
            }
        }
    }
    return false;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    Play(StringToHash(stateName), layer, normalizedTime);
}

void Animator::Play(int hash, int layer, float normalizedTime) {
    int l = 0, s = 0;
    if (!Resolve(hash, layer, l, s)) {
        Engine::LogError("Animator.GotoState: State could not be found (hash " + std::to_string(hash) + ") on '" +
                         (GetGameObject() ? GetGameObject()->GetName() : std::string()) + "'");
        return;
    }
    // There is one waiting request per layer, so a second Play before the next update replaces the
    // first.
    LayerState& ls = m_Layers[l];
    ls.pending = true;
    ls.pendingState = s;
    ls.pendingTime = normalizedTime;
}

void Animator::PlayNow(int hash, int layer, float normalizedTime) {
    int l = 0, s = 0;
    Play(hash, layer, normalizedTime);
    if (Resolve(hash, layer, l, s)) {
        // Play has done the logging and parked the request; it is taken back here, or the next
        // Advance would apply it again and could reset the time.
        m_Layers[l].pending = false;
        Apply(l, s, normalizedTime);
    }
}

void Animator::Apply(int layer, int state, float normalizedTime) {
    LayerState& ls = m_Layers[layer];
    const bool same = ls.state == state;
    ls.state = state;
    // Negative infinity is kKeepTime. It is tested before the multiplication, which would
    // otherwise put an infinite time into the layer. Any other value is a share of the length: 0.5
    // in a 2 second state gives 1 second.
    if (std::isinf(normalizedTime) && normalizedTime < 0) {
        if (!same) ls.time = 0;
    } else {
        ls.time = normalizedTime * StateLength(layer, state);
    }
}

bool Animator::HasPendingPlay(int layer) const {
    return layer >= 0 && layer < static_cast<int>(m_Layers.size()) && m_Layers[layer].pending;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
    AnimatorStateInfo info;
    if (layer < 0 || layer >= static_cast<int>(m_Layers.size())) return info;
    const LayerState& ls = m_Layers[layer];
    const AnimatorController::State* s = StateAt(layer, ls.state);
    if (!s) return info;
    info.shortNameHash = StringToHash(s->name);
    info.fullPathHash = StringToHash(m_Controller->layers[layer].name + "." + s->name);
    info.length = StateLength(layer, ls.state);
    info.speed = s->speed;
    info.loop = s->clip && s->clip->wrapMode == WrapMode::Loop;
    // A clip of no length cannot be divided by, so it reads as 0 at its start and as finished, 1,
    // once time has passed.
    info.normalizedTime = info.length > 0 ? ls.time / info.length : (ls.time > 0 ? 1.0f : 0.0f);
    return info;
}

float Animator::GetFloat(std::string_view name) const { return Lookup(m_Floats, name, 0.0f); }
int Animator::GetInteger(std::string_view name) const { return Lookup(m_Ints, name, 0); }
bool Animator::GetBool(std::string_view name) const { return Lookup(m_Bools, name, false); }

void Animator::Update() {
    Advance(updateMode == UpdateMode::UnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void Animator::Advance(float dt) {
    for (int l = 0; l < static_cast<int>(m_Layers.size()); ++l) {
        LayerState& ls = m_Layers[l];
        // Applied before the time moves on, so a state started by Play already receives this
        // update's dt.
        if (ls.pending) {
            ls.pending = false;
            Apply(l, ls.pendingState, ls.pendingTime);
        }
        const AnimatorController::State* s = StateAt(l, ls.state);
        if (!s) continue;
        // The stored time is already scaled by both speeds: dt 0.1 at animator speed 2 and state
        // speed 0.5 adds 0.1.
        ls.time += dt * speed * s->speed;
        // Exit transitions, a bounded number per update so a chain of empty clips cannot spin.
        for (int hops = 0; hops < 16; ++hops) {
            s = StateAt(l, ls.state);
            const float len = StateLength(l, ls.state);
            if (!s || s->next.empty() || ls.time < len) break;
            int nl = 0, ns = 0;
            // The search is held to this layer, so nl equals l. A next state that is not found
            // leaves the current one running past its end.
            if (!Resolve(StringToHash(s->next), l, nl, ns)) break;
            ls.state = ns;
            // The time beyond the end carries over: 1.25 seconds in a 1 second state enters the
            // next one at 0.25, and the loop then checks that state's length too.
            ls.time = len > 0 ? ls.time - len : 0;
        }
    }
}

}  // namespace engine
