#pragma once
// UI sounds through the audio manager: awakeAudioname plays whenever the node is enabled,
// clickAudioname on every click (a click handler is added to the node on the first frame when it
// is set), audioname on Play() from the designer's control events. The component holds at most
// one sound or music id: every new play stops the previous one, and with autoStop disabling the
// node stops it.

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"

class UIAudioPlay : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIAudioPlay";

    std::string audioname;
    std::string awakeAudioname;
    std::string clickAudioname;
    bool autoStop = false;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Play();
    void PlayMusic(const std::string& musicname);
    void OnPointerClick();
    std::int32_t AudioId() const { return m_AudioId; }

private:
    void Play(const std::string& name);
    void StopCurrent();
    std::int32_t m_AudioId = 0;
};

class UIAudioPlayClickHandler : public engine::Behaviour, public engine::IPointerClickHandler {
public:
    static constexpr const char* TypeName = "UIAudioPlayClickHandler";
    engine::Ref<UIAudioPlay> audioplay;
    void OnPointerClick(engine::PointerEventData& eventData) override;
};
