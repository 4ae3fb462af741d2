/*
 * The requested name is stored before any check, so one that cannot be shown now is applied by the
 * next ExternalAction.
 */
#include "actors/OVAvatarOrnament.h"

#include "actors/OVActorBase.h"

void OVAvatarOrnament::ChangeTextureTile(const std::string& name) {
    m_strEmotion = name;
    if (Actor && !Actor->IsShield)
        if (OVFaceEmotion* e = m_Emotion.Get()) e->ChangeEmotion(name);
}

void OVAvatarOrnament::ExternalAction() {
    engine::GameObject* go = ElementObject.Get();
    if (!go) return;
    m_Emotion = go->GetComponent<OVFaceEmotion>();
    if (OVFaceEmotion* e = m_Emotion.Get()) {
        // Has to precede ChangeEmotion, which needs the material and tile list gathered here.
        e->InitInGame();
        if (!m_strEmotion.empty()) e->ChangeEmotion(m_strEmotion);
    }
}
