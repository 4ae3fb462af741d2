/*
 * Keeps at most one sound or music id per component in m_AudioId, 0 meaning none, and stops that
 * one before starting the next. Clicks arrive through a handler component added in Start.
 */
#include "ui/widgets/UIAudioPlay.h"

#include "engine/scene/GameObject.h"
#include "scene/OVAudioManager.h"

void UIAudioPlay::Start() {
    // A click name set after Start has run gets no handler, so clicks stay silent.
    if (clickAudioname.empty()) return;
    auto* handler = GetGameObject()->AddComponent<UIAudioPlayClickHandler>();
    handler->audioplay = engine::Ref<UIAudioPlay>(this);
}

void UIAudioPlay::OnEnable() {
    if (!awakeAudioname.empty()) Play(awakeAudioname);
}

void UIAudioPlay::OnDisable() {
    // Without autoStop the id is kept, so the next Play can still stop that sound.
    if (autoStop && m_AudioId != 0) StopCurrent();
}

void UIAudioPlay::StopCurrent() {
    if (m_AudioId == 0) return;
    OVAudioManager::Instance().StopSound(m_AudioId);
    m_AudioId = 0;
}

void UIAudioPlay::Play() {
    if (!audioname.empty()) Play(audioname);
}

void UIAudioPlay::Play(const std::string& name) {
    StopCurrent();
    m_AudioId = OVAudioManager::Instance().PlaySound(name, nullptr, false, false, false, 0, false);
}

void UIAudioPlay::PlayMusic(const std::string& musicname) {
    StopCurrent();
    m_AudioId = OVAudioManager::Instance().PlayMusic(musicname);
}

void UIAudioPlay::OnPointerClick() {
    if (!clickAudioname.empty()) Play(clickAudioname);
}

void UIAudioPlayClickHandler::OnPointerClick(engine::PointerEventData&) {
    if (UIAudioPlay* play = audioplay.Get()) play->OnPointerClick();
}
