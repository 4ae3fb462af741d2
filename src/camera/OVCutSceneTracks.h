#pragma once
// The cutscene's own track kinds: UI dialogs shown and hidden through the scripts
// (GameUITrack), legacy clip animation blended by clip weight (LegacyAnimationTrack),
// post-processing values written into a volume's own profile (PostProcessTrack) and light
// values blended by clip weight (LightControlTrack). Each clip holds a template behaviour with
// its authored fields; the director gives each clip its copy and runs the track's mixer after
// the copies in every evaluation.

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/Animation.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"
#include "engine/render/Light.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/scene/GameObject.h"
#include "engine/timeline/TimelineTrackKinds.h"

class GameUIBehaviour : public engine::ClipBehaviour {
public:
    std::string Params;
    engine::Ref<engine::GameObject> TargetObject;
    float m_fPlayDuration = 0;
    float m_fPlayTime = 0;

    std::unique_ptr<engine::ClipBehaviour> Clone() const override { return std::make_unique<GameUIBehaviour>(*this); }
    void ProcessFrame(double localTime, double duration, engine::Object* binding) override;
    // The dialog shown with its parameters, or hidden; through the scripts.
    void Show();
    void Hide();
};

class GameUIMixerBehaviour : public engine::TrackMixer {
public:
    void ProcessFrame(const std::vector<engine::MixerInput>& inputs, engine::Object* binding) override;
};

class LegacyAnimationBehaviour : public engine::ClipBehaviour {
public:
    std::shared_ptr<engine::AnimationClip> animationClip;
    float StateTime = 0;

    std::unique_ptr<engine::ClipBehaviour> Clone() const override {
        return std::make_unique<LegacyAnimationBehaviour>(*this);
    }
    void ProcessFrame(double localTime, double duration, engine::Object* binding) override;
};

class LegacyAnimationMixerBehaviour : public engine::TrackMixer {
public:
    engine::Ref<engine::Animation> m_TrackBinding;
    std::vector<std::string> m_PlayingAnimationState;
    void ProcessFrame(const std::vector<engine::MixerInput>& inputs, engine::Object* binding) override;
};

class PostProcessBehaviour : public engine::ClipBehaviour {
public:
    bool Dof_Enabled = false;
    float Dof_FocusDistance = 10;
    float Dof_Aperture = 5.6f;
    float Dof_FocalLength = 50;
    bool Bloom_Enabled = false;
    float Bloom_Intensity = 0;
    float Bloom_Threshold = 1;
    float Bloom_SoftKnee = 0.5f;
    engine::Color Bloom_Color = engine::Color::White();
    bool AO_Enabled = false;
    float AO_Intensity = 0;
    float AO_ThicknessModifier = 1;
    engine::Color AO_Color = engine::Color::White();

    std::unique_ptr<engine::ClipBehaviour> Clone() const override {
        return std::make_unique<PostProcessBehaviour>(*this);
    }
};

class PostProcessMixerBehaviour : public engine::TrackMixer {
public:
    void ProcessFrame(const std::vector<engine::MixerInput>& inputs, engine::Object* binding) override;
};

class LightControlBehaviour : public engine::ClipBehaviour {
public:
    engine::Color color = engine::Color::White();
    float intensity = 1;
    float bounceIntensity = 1;
    float range = 10;

    std::unique_ptr<engine::ClipBehaviour> Clone() const override {
        return std::make_unique<LightControlBehaviour>(*this);
    }
};

class LightControlMixerBehaviour : public engine::TrackMixer {
public:
    engine::Color m_DefaultColor;
    float m_DefaultIntensity = 0;
    float m_DefaultBounceIntensity = 0;
    float m_DefaultRange = 0;
    engine::Ref<engine::Light> m_TrackBinding;
    bool m_FirstFrameHappened = false;

    void ProcessFrame(const std::vector<engine::MixerInput>& inputs, engine::Object* binding) override;
    void OnDestroy(engine::Object* binding) override;
};

// "GameUITrack", "LegacyAnimationTrack", "PostProcessTrack", "LightControlTrack".
void RegisterCutSceneTrackKinds();
