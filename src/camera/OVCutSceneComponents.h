#pragma once
// Components the cutscene data places in its objects: the frame-jump control a default actor
// carries (its GotoFrame animated by the cutscene itself) and the depth-of-field driver of an
// object with a post-processing volume.

#include <cstdint>
#include <memory>

#include "engine/core/Ref.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/scene/Component.h"
#include "engine/timeline/PlayableDirector.h"

class TimelineSkipFrameControler : public engine::Behaviour {
public:
    engine::Ref<engine::PlayableDirector> m_Director;
    bool m_Open = true;
    std::int32_t SecondFrames = 60;
    std::int32_t GotoFrame = 0;
    std::int32_t m_LastGotoFrame = 0;

    void Open(bool open) { m_Open = open; }
    bool IsOpen() const { return m_Open; }
    void SetDirector(engine::PlayableDirector* director) { m_Director = director; }

    void Start() override;
    void Update() override;
};

class DofClip : public engine::Behaviour {
public:
    bool DofEnabled = false;
    float FocusDistance = 5.5f;
    float Aperture = 28.2f;
    float FocalLength = 150;
    engine::KernelSize MaxBlurSize = engine::KernelSize::Medium;

    // The volume's shared depth-of-field settings once found (null before).
    engine::DepthOfField* m_Dof() const {
        return m_Profile && m_Profile->depthOfField ? &*m_Profile->depthOfField : nullptr;
    }

    void Update() override;

private:
    std::shared_ptr<engine::PostProcessProfile> m_Profile;
};

// "TimelineSkipFrameControler", "DofClip", "PlayableDirector" for bundles, and their fields the
// timeline's animation tracks may animate.
void RegisterCutSceneComponents();
