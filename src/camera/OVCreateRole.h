#pragma once
// The camera of the login and character-creation scenes: a component on that scene's camera
// object (which may also carry a legacy animation with the scene's camera clips and a sound
// listener). While its scene is loaded it is the registered Instance; on the scene manager's
// and the scripts' word it takes the view and the sound over from the rig and hands them back,
// and it plays the scene's camera clips for the scripts.

#include <string_view>

#include "engine/animation/Animation.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/scene/Component.h"

class OVCreateRole : public engine::Behaviour {
public:
    OVCreateRole();
    // The live component, or null.
    static OVCreateRole* Instance();

    engine::Camera* CreateRoleCamera() const { return m_Camera.Get(); }
    engine::Animation* CameraAnimation() const { return m_CameraAnimation.Get(); }
    bool IsRunning() const { return m_IsRunning; }
    bool IsInCreateScene() const { return m_IsInCreateScene; }

    // After a load into the login or creation scene: this camera and its listener take over.
    void EnterScene();
    // The scripts' start and end of character creation; nothing without a registered component.
    static void StartCreate();
    static void Finish();

    // The clip's state gets layer priority, the wrap mode (the engine's number), speed 1, time 0
    // and weight 1, then the animation cross-fades to it. Nothing without the animation or the
    // clip.
    void PlayCameraAnimation(std::string_view animName, int priority, int wrapMode);
    void StopCameraAnimation();
    bool IsPlayingCameraAnimation(std::string_view animName) const;

    void OnDestroy() override;

    static void RegisterComponentType();

private:
    // Takes this object's camera and animation, switches the clip's automatic play off and the
    // listener on; then disables the rig camera and the rig's listener.
    void TakeOver(bool hideLayer);

    engine::Ref<engine::Camera> m_Camera;
    engine::Ref<engine::Animation> m_CameraAnimation;
    bool m_IsRunning = false;
    bool m_IsInCreateScene = false;
};
