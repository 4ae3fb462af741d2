#pragma once
// The start-up splash: a component of the first scene's object "Splash" (under "Canvas_Windows",
// beside the update dialog's "uiupdate") that shows up to four images of the streaming-assets
// folder ("Splash1.png" .. "Splash4.png") on the scene object "RawImage", then the splash film
// "splashvideo.mp4", then, on the first start only (preference "skipCG"), the opening film
// "cg.mp4", and destroys itself once the update dialog's object is active.
//
// Steps run in order and change at most once per frame. An image whose show time is 0 or less is
// skipped; a missing or unreadable image is skipped after its frame; a missing "RawImage" holds
// the sequence until one exists. A film the player cannot play is skipped at once. The images
// are read from the streaming-assets folder directly on every platform (there is no phone texture
// loader), and every road of the image load clears its loading flag, so the splash always ends.
//
// Main thread only.

#include <memory>
#include <string>

#include "engine/assets/Sprite.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

class Splash : public engine::Behaviour {
public:
    enum class SplashState : int {
        SS_ShowSplashImg1 = 0,
        SS_ShowSplashImg2 = 1,
        SS_ShowSplashImg3 = 2,
        SS_ShowSplashImg4 = 3,
        SS_PlaySplashVideo = 4,
        SS_PlayCG = 5,
        SS_WaitForUI = 6,
    };

    static constexpr const char* ObjectName = "Splash";
    static constexpr const char* ImageObjectName = "RawImage";
    static constexpr const char* UpdateDialogName = "uiupdate";
    static constexpr const char* SplashVideoFile = "splashvideo.mp4";
    static constexpr const char* CGFile = "cg.mp4";
    static constexpr const char* SkipCGKey = "skipCG";
    // The end time of an image that was requested but is not shown (yet).
    static constexpr float RequestedMark = 0.01f;

    // Makes the object "Splash" under "Canvas_Windows" (or as a root without that canvas) with a
    // child "RawImage" showing the images, and this component with the given scene values; the
    // existing one when there is one already. For first scenes built by code.
    static Splash* BuildInScene(float showTime, bool playSplashVideo);

    // Scene values.
    float splash1ShowTime = 0, splash2ShowTime = 0, splash3ShowTime = 0, splash4ShowTime = 0;
    bool playSplashVideo = false;
    bool playCG = true;

    bool isPlayingSplashVideo = false;
    bool isPlayingCG = false;
    float splash1ShowEndTime = 0, splash2ShowEndTime = 0, splash3ShowEndTime = 0, splash4ShowEndTime = 0;
    std::shared_ptr<engine::Sprite> Splash1Img, Splash2Img, Splash3Img, Splash4Img;
    engine::Ref<engine::GameObject> uiupdate;
    SplashState m_State = SplashState::SS_ShowSplashImg1;
    bool m_IsLoading = false;

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    SplashState GetState() const { return m_State; }

    // The routines.
    engine::Routine LoadImage(int index);
    engine::Routine PlaySplashVideoRoutine();
    engine::Routine PlayCGRoutine();

private:
    float& ShowTime(int index);
    float& EndTime(int index);
    std::shared_ptr<engine::Sprite>& Img(int index);
    // Plays a film full screen; waits two more frames when it was played, none when it failed.
    engine::Routine PlayFilm(std::string file);
};
