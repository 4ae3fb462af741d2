#pragma once
// What the effect tests share: a tree with the log, configuration records written as XML, and
// frames stepped with an exact dt.

#include <string>

#include "effects/OVEffectManager.h"
#include "engine/core/Engine.h"
#include "tests/support/ScriptTree.h"

namespace effecttest {

inline OVEffectManager& M() { return OVEffectManager::Instance(); }

// Loads "<r>" + effects + "</r>" as the configuration table.
inline void LoadXml(const ovtest::ScriptTree& tree, const std::string& effects) {
    tree.Write("gameconfig/oveffect.cfg", "<r>" + effects + "</r>");
    if (!M().LoadFromXml(tree.dir.Join("gameconfig/oveffect.cfg"))) throw std::runtime_error("effect xml");
}

// An "Effect" element: id, own life, extra children.
inline std::string Effect(int id, float life = 0, const std::string& children = "") {
    return "<Effect><ID>" + std::to_string(id) + "</ID><Life>" + std::to_string(life) + "</Life>" + children +
           "</Effect>";
}
inline std::string Instance(float life) { return "<Instance><Life>" + std::to_string(life) + "</Life></Instance>"; }

// One engine frame of dt seconds, then the manager's per-frame and after-frame steps.
inline void Frame(float dt) {
    engine::Engine::Instance().Step(dt);
    M().Update();
    M().LateUpdate();
}

}  // namespace effecttest
