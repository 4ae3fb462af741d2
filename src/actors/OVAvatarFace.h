#pragma once
// The face part: plays emotion clips on the face instance's own animation component, an idle
// clip by default. An emotion asked for before the face is ready is remembered and played at
// every preparation of a face instance until the face's model is reset.

#include <string>

#include "actors/OVAvatarElement.h"
#include "engine/animation/Animation.h"

class OVAvatarFace final : public OVAvatarElement {
public:
    static constexpr float CrossFadeTime = 0.13f;
    static inline const std::string IdleAction = "idle";

    explicit OVAvatarFace(OVActorBase* actor) : OVAvatarElement(actor, OVAvatarPartType::Face) {}

    // prioriy: the clip's layer; mode: the engine's wrap mode.
    void ChangeEmotion(const std::string& name, int prioriy, int mode);
    void SetIdleEmotion(const std::string& name) { m_IdleAction = name; }

    void ResetModel() override;
    void ExternalAction() override;

    const std::string& PendingEmotion() const { return m_LoadedAction; }
    engine::Animation* FaceAnimation() const { return m_Animation.Get(); }

private:
    void PlayClip(engine::Animation& anim, const std::string& name, int prioriy, int mode);

    std::string m_IdleAction;
    engine::Ref<engine::Animation> m_Animation;
    std::string m_LoadedAction;
    int m_LoadedActionPriority = 2;
    int m_LoadedActionMode = 0;
};
