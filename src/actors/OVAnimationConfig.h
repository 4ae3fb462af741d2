#pragma once
// Components the game data puts on an actor model's root: the model's walking step
// (OVAnimationConfig) and its attack timings (OVAttackAnimationParamList, a list of
// OVAttackAnimationInfo records counted in frames of 1/60 s). Both travel in bundles under their
// class names (fields in docs/bundle-format.md).

#include <string>
#include <vector>

#include "engine/scene/Component.h"

class OVAnimationConfig : public engine::Component {
public:
    static constexpr const char* TypeName = "OVAnimationConfig";
    // The model's walking step in metres; the full actor multiplies it by its scale.
    float MoveStep = 0;

    // Registers both model components with the bundle component registry; repeating is harmless.
    static void RegisterTypes();
};

struct OVAttackAnimationInfo {
    static constexpr float FrameTime = 0.01667f;  // seconds per frame of the game data

    std::string actionName;
    float hitPoint = 0;          // the frame the blow lands
    float startAttackPoint = 0;  // the frame the attack movement starts

    const std::string& Name() const { return actionName; }
    float HitPoint() const { return hitPoint * FrameTime; }
    float StartAttackPoint() const { return startAttackPoint * FrameTime; }
};

class OVAttackAnimationParamList : public engine::Component {
public:
    static constexpr const char* TypeName = "OVAttackAnimationParamList";
    std::vector<OVAttackAnimationInfo> AnimationInfoList;
};
