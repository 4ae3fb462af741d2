#pragma once
// The ornament part: shows an emoji as a tile of the face-emotion component on its instance's
// root. The tile last asked for outlives model changes, so a new ornament shows it too.

#include <string>

#include "actors/OVAvatarElement.h"
#include "actors/OVFaceEmotion.h"

class OVAvatarOrnament final : public OVAvatarElement {
public:
    explicit OVAvatarOrnament(OVActorBase* actor) : OVAvatarElement(actor, OVAvatarPartType::Ornament) {}

    void ChangeTextureTile(const std::string& name);
    void ExternalAction() override;

    const std::string& Emotion() const { return m_strEmotion; }
    OVFaceEmotion* FaceEmotion() const { return m_Emotion.Get(); }

private:
    engine::Ref<OVFaceEmotion> m_Emotion;
    std::string m_strEmotion;
};
