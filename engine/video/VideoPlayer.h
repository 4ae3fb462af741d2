#pragma once
// The engine's film player. Nothing is decoded or drawn: a film is an MP4 file whose length is
// read from its movie header, and playing it means that time passes (real time, unaffected by the
// time scale) until its length is reached or the player is cancelled. Its play, end and failure
// are state and events:
//   Play -> Playing (started) -> Finished (loopPointReached), or Failed (errorReceived) when the
//   file is missing or no readable MP4 film.
// Full-screen play (as the start-up films use it) puts the player on its own object; the film
// then ends at the first touch or key as well (Cancel, which the input layer or a test calls).
// A playing film is prepared from the frame after Play on; from then its frame texture (a black
// placeholder picture, as nothing is decoded) is what the caller shows when the player hands
// its frames to the caller (render mode APIOnly) instead of drawing them itself.

#include <memory>
#include <string>

#include "engine/assets/Texture.h"
#include "engine/core/Delegate.h"
#include "engine/render/Color.h"
#include "engine/scene/Component.h"

namespace engine {

class VideoPlayer : public Behaviour {
public:
    enum class State { Idle, Playing, Finished, Failed };
    enum class ControlMode { Full, Minimal, CancelOnInput, Hidden };
    enum class ScalingMode { None, AspectFit, AspectFill, Fill };
    enum class RenderMode { CameraFarPlane, RenderTexture, APIOnly };
    static constexpr int PlaceholderWidth = 16, PlaceholderHeight = 9;

    std::string url;  // the film file
    bool cancelOnInput = false;
    Color backgroundColor{0, 0, 0, 1};
    ScalingMode scalingMode = ScalingMode::AspectFit;
    RenderMode renderMode = RenderMode::CameraFarPlane;

    MulticastDelegate<VideoPlayer&> started;
    MulticastDelegate<VideoPlayer&> loopPointReached;
    MulticastDelegate<VideoPlayer&, const std::string&> errorReceived;

    // Starts the film of `url` from its beginning.
    void Play();
    // Ends a playing film at once as played (the player's "cancel" control).
    void Cancel();
    void Stop();

    State state() const { return m_State; }
    bool isPlaying() const { return m_State == State::Playing; }
    double length() const { return m_Length; }
    double time() const { return m_Time; }
    const std::string& lastError() const { return m_Error; }
    // Prepared from the first frame after Play until the film stops, ends or fails.
    bool isPrepared() const { return m_Prepared; }
    // The current frame while prepared, else null.
    const std::shared_ptr<Texture>& texture() const { return m_Prepared ? m_Frame : NoFrame(); }
    // Frames the film has advanced since Play (one per engine frame while prepared and playing).
    int frameCount() const { return m_FrameCount; }

    // The length in seconds of an MP4 film (its movie header's duration over its time scale);
    // false with a reason for a missing file or one without a readable movie header.
    static bool ReadMp4Length(const std::string& path, double& seconds, std::string& error);

    // A new object "FullScreenMovie" with a player for the film, black background, aspect fit,
    // cancelled by input, already playing (or already failed).
    static VideoPlayer* PlayFullScreenMovie(const std::string& path, const Color& bg, ControlMode control,
                                            ScalingMode scaling);
    // The full-screen player that is playing, or null; CancelFullScreenMovie cancels it as a
    // touch or key does.
    static VideoPlayer* CurrentFullScreenMovie();
    static void CancelFullScreenMovie();

    void Update() override;
    void OnDestroy() override;

private:
    void Finish();
    static const std::shared_ptr<Texture>& NoFrame();

    State m_State = State::Idle;
    double m_Length = 0;
    double m_Time = 0;
    std::string m_Error;
    bool m_Prepared = false;
    bool m_PrepareNext = false;
    int m_FrameCount = 0;
    std::shared_ptr<Texture> m_Frame;
};

}  // namespace engine
