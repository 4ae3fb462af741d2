/*
 * Plays a film from a url into a raw image on the same object. Play finds or adds both components,
 * swaps the end and error handlers and starts the player; Update then passes on the current
 * texture and reveals the image. m_Hooked remembers which player holds the handlers, so that
 * Detach can remove them before a new film or at destruction.
 */
#include "ui/widgets/UIPlayVideo.h"

#include "core/OVLogManager.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoPlayer.h"

void UIPlayVideo::Detach() {
    if (engine::VideoPlayer* hooked = m_Hooked.Get()) {
        hooked->loopPointReached -= m_OnEnd;
        hooked->errorReceived -= m_OnError;
    }
    m_Hooked.Reset();
}

void UIPlayVideo::Play(const std::string& url, EndCallback endCallback) {
    if (url.empty()) return;
    if (!m_player.Get()) {
        engine::VideoPlayer* player = GetComponent<engine::VideoPlayer>();
        if (!player) player = GetGameObject()->AddComponent<engine::VideoPlayer>();
        m_player = engine::Ref<engine::VideoPlayer>(player);
    }
    if (!m_image.Get()) {
        engine::RawImage* raw = GetComponent<engine::RawImage>();
        if (!raw) raw = GetGameObject()->AddComponent<engine::RawImage>();
        m_image = engine::Ref<engine::RawImage>(raw);
    }
    engine::VideoPlayer* player = m_player.Get();
    player->renderMode = engine::VideoPlayer::RenderMode::APIOnly;
    player->url = url;
    // Must run before m_OnEnd and m_OnError are reassigned below, since removal uses the delegates
    // that were added.
    Detach();
    m_End = std::move(endCallback);
    if (m_End) {
        // Captures this, so OnDestroy has to detach it.
        m_OnEnd = [this](engine::VideoPlayer&) {
            // Copied first: the callback may play another film, which replaces m_End.
            EndCallback end = m_End;
            if (end) end();
            // If the callback started another film, Update enables the image again once that film
            // is prepared and playing.
            if (engine::RawImage* raw = m_image.Get()) raw->SetEnabled(false);
        };
        m_OnError = [](engine::VideoPlayer&, const std::string& message) {
            OVLogManager::Instance().LogError("UIPlayVideo.ErrorEventCallback Error: {0}", message);
        };
        player->loopPointReached += m_OnEnd;
        player->errorReceived += m_OnError;
        m_Hooked = engine::Ref<engine::VideoPlayer>(player);
    }
    player->Play();
}

void UIPlayVideo::Stop() {
    if (engine::RawImage* raw = m_image.Get()) raw->SetEnabled(false);
    if (engine::VideoPlayer* player = m_player.Get()) player->Stop();
}

void UIPlayVideo::Update() {
    engine::VideoPlayer* player = m_player.Get();
    engine::RawImage* raw = m_image.Get();
    if (!player || !raw) return;
    const std::shared_ptr<engine::Texture>& frame = player->texture();
    // Waiting for a texture as well keeps an image without a frame from showing while the film
    // loads.
    if (player->isPrepared() && player->isPlaying() && frame && !raw->IsEnabled()) raw->SetEnabled(true);
    if (frame) raw->SetTexture(frame);
}

void UIPlayVideo::OnDestroy() {
    Detach();
    m_End = nullptr;
}
