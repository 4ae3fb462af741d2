#pragma once
// Keeps an animated voxel node's rest pose: the local position and rotation it had when snapped,
// and, while a clip that animates the local position from zero plays, puts that animated
// position back around the rest position after every frame.

#include <string>

#include "engine/animation/Animation.h"
#include "engine/core/Ref.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/scene/Component.h"

class OVVoxelAnimationMono : public engine::Behaviour {
public:
    engine::Vector3 startLocalPos;
    engine::Quaternion startLocalRotation;
    engine::Vector3 animePos;
    engine::Ref<engine::Animation> m_animation;
    std::string checkAnimationName;
    bool needUpdate = false;

    // Records the current local position and rotation as the rest pose.
    void SetStartData();

    // Stops tracking once the animation no longer plays the tracked clip.
    void Update() override;
    // While tracking, an animated local position that moved becomes relative to the rest pose.
    void LateUpdate() override;

private:
    engine::Vector3 m_Written;
    bool m_HasWritten = false;
};
