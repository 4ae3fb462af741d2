#pragma once
// A film shown in the raw image of its object: the object's video player hands its frames to
// this component, which enables the raw image once the film is prepared and shows each frame.
// The end callback (with the component's own end handler, which hides the raw image) runs when
// the film reaches its end; errors are logged.

#include <functional>
#include <string>

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class RawImage;
class VideoPlayer;
}  // namespace engine

class UIPlayVideo : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIPlayVideo";
    using EndCallback = std::function<void()>;

    // Nothing for an empty url. Adds the video player and raw image when missing.
    void Play(const std::string& url, EndCallback endCallback);
    void Stop();
    engine::VideoPlayer* player() { return m_player.Get(); }
    engine::RawImage* image() { return m_image.Get(); }

    void Update() override;
    void OnDestroy() override;

private:
    void Detach();
    engine::Ref<engine::VideoPlayer> m_player;
    engine::Ref<engine::RawImage> m_image;
    EndCallback m_End;
    engine::Delegate<void(engine::VideoPlayer&)> m_OnEnd;
    engine::Delegate<void(engine::VideoPlayer&, const std::string&)> m_OnError;
    engine::Ref<engine::VideoPlayer> m_Hooked;  // the player the handlers are attached to
};
