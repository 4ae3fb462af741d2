/*
 * Drives the start-up sequence as a small state machine: Update moves m_State forward, and the
 * routines it starts do the loading and the film playing. For the images, Update and LoadImage
 * talk through the step's end time and m_IsLoading; for the films, each routine raises its own
 * playing flag and sets the next state when it is done. LateUpdate acts only in the last state,
 * where it waits for the update dialog and then destroys the splash object. BuildInScene creates
 * the same objects from code for scenes that do not hold them.
 */
#include "platform/Splash.h"

#include <array>

#include "core/GameInterface.h"
#include "core/OVLogManager.h"
#include "engine/assets/PngTexture.h"
#include "engine/core/Application.h"
#include "engine/core/PlayerPrefs.h"
#include "engine/core/Time.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoPlayer.h"

namespace {

constexpr std::array<const char*, 4> kImageFiles = {"Splash1.png", "Splash2.png", "Splash3.png", "Splash4.png"};

std::string StreamingAsset(const char* file) { return engine::Application::streamingAssetsPath() + "/" + file; }

}  // namespace

Splash* Splash::BuildInScene(float showTime, bool playVideo) {
    engine::GameObject* canvas = engine::GameObject::Find("/Canvas_Windows");
    engine::GameObject* existing = engine::GameObject::Find(canvas ? "/Canvas_Windows/Splash" : "/Splash");
    if (existing) {
        // An object of that name without the component does not count as a splash; a new one is
        // built then.
        if (auto* splash = existing->GetComponent<Splash>()) return splash;
    }
    engine::GameObject* go = engine::GameObject::Create(ObjectName, canvas);
    go->SetLayer(5);
    engine::RectTransform* rect = engine::RectTransform::Of(go);
    // Anchors from 0,0 to 1,1 with a zero size delta stretch the rectangle over its whole parent.
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    engine::GameObject* image = engine::GameObject::Create(ImageObjectName, go);
    image->SetLayer(5);
    engine::RectTransform* imageRect = engine::RectTransform::Of(image);
    imageRect->SetAnchors({0, 0}, {1, 1});
    imageRect->SetSizeDelta({0, 0});
    image->AddComponent<engine::RawImage>();
    auto* splash = go->AddComponent<Splash>();
    splash->splash1ShowTime = splash->splash2ShowTime = splash->splash3ShowTime = splash->splash4ShowTime = showTime;
    splash->playSplashVideo = playVideo;
    return splash;
}

// The index is the numeric value of an image state, 0 to 3, and is not checked here, so callers
// must keep within it.
float& Splash::ShowTime(int index) {
    std::array<float*, 4> t = {&splash1ShowTime, &splash2ShowTime, &splash3ShowTime, &splash4ShowTime};
    return *t[index];
}
float& Splash::EndTime(int index) {
    std::array<float*, 4> t = {&splash1ShowEndTime, &splash2ShowEndTime, &splash3ShowEndTime, &splash4ShowEndTime};
    return *t[index];
}
std::shared_ptr<engine::Sprite>& Splash::Img(int index) {
    std::array<std::shared_ptr<engine::Sprite>*, 4> t = {&Splash1Img, &Splash2Img, &Splash3Img, &Splash4Img};
    return *t[index];
}

void Splash::Start() { m_State = SplashState::SS_ShowSplashImg1; }

void Splash::Update() {
    const int step = static_cast<int>(m_State);
    if (step <= static_cast<int>(SplashState::SS_ShowSplashImg4)) {
        const auto next = static_cast<SplashState>(step + 1);
        if (ShowTime(step) <= 0) {
            m_State = next;
            return;
        }
        float& end = EndTime(step);
        // An end time of 0 means the image has not been requested. It stays 0 while "RawImage" is
        // missing, so the next frame tries again.
        if (end == 0) {
            if (m_IsLoading) return;
            if (!engine::GameObject::Find(ImageObjectName)) return;
            m_IsLoading = true;
            // Set before the routine starts, because a successful load overwrites the mark with
            // the real end time. A failed load leaves 0.01, which the clock has normally passed,
            // so the step ends once m_IsLoading is down.
            end = RequestedMark;
            StartCoroutine(LoadImage(step));
            return;
        }
        if (m_IsLoading || engine::Time::time() <= end) return;
        m_State = next;
        return;
    }
    switch (m_State) {
        case SplashState::SS_PlaySplashVideo:
            if (!playSplashVideo) {
                m_State = SplashState::SS_PlayCG;
            } else if (!isPlayingSplashVideo) {
                StartCoroutine(PlaySplashVideoRoutine());
            }
            break;
        case SplashState::SS_PlayCG:
            if (!GameInterface::CanPlayCG()) break;
            if (!playCG) {
                m_State = SplashState::SS_WaitForUI;
            } else if (!isPlayingCG) {
                StartCoroutine(PlayCGRoutine());
            }
            break;
        default:
            break;
    }
}

engine::Routine Splash::LoadImage(int index) {
    std::string error;
    std::shared_ptr<engine::Texture> texture = engine::PngTexture::Load(StreamingAsset(kImageFiles[index]), error);
    engine::GameObject* target = engine::GameObject::Find(ImageObjectName);
    auto* image = target ? target->GetComponent<engine::RawImage>() : nullptr;
    if (texture && image) {
        auto sprite = std::make_shared<engine::Sprite>(texture->GetName());
        sprite->texture = texture;
        sprite->rect = {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
        sprite->pivotX = sprite->pivotY = 0.5f;
        image->SetTexture(texture);
        // The show time counts from the end of the load, so a slow read does not shorten it:
        // loaded at 5.0 with a show time of 2, the image stays until the clock passes 7.0.
        EndTime(index) = engine::Time::time() + ShowTime(index);
        Img(index) = std::move(sprite);
    } else if (!texture) {
        OVLogManager::Instance().LogWarn("Splash image {0} skipped: {1}", std::string(kImageFiles[index]), error);
    }
    m_IsLoading = false;
    co_return;
}

// The name is taken by value so that the routine's frame owns it across the waits.
engine::Routine Splash::PlayFilm(std::string file) {
    engine::VideoPlayer* player = engine::VideoPlayer::PlayFullScreenMovie(
        StreamingAsset(file.c_str()), engine::Color::Black(), engine::VideoPlayer::ControlMode::CancelOnInput,
        engine::VideoPlayer::ScalingMode::AspectFit);
    // The player can go away while the routine is suspended, so the reference is tested before
    // each use; a player that is gone counts as not played.
    engine::Ref<engine::VideoPlayer> ref(player);
    while (ref && ref->isPlaying()) co_await engine::NextFrame{};
    const bool played = ref && ref->state() == engine::VideoPlayer::State::Finished;
    if (!played && ref) {
        OVLogManager::Instance().LogWarn("Splash film {0} skipped: {1}", file, ref->lastError());
    }
    if (ref) engine::Object::Destroy(ref->GetGameObject());
    if (played) {
        co_await engine::WaitForEndOfFrame{};
        co_await engine::WaitForEndOfFrame{};
    }
}

engine::Routine Splash::PlaySplashVideoRoutine() {
    isPlayingSplashVideo = true;
    co_await PlayFilm(SplashVideoFile);
    // No wait lies between clearing the flag and changing the state, so Update cannot find the
    // flag down in the old state and start the film again.
    isPlayingSplashVideo = false;
    m_State = SplashState::SS_PlayCG;
}

engine::Routine Splash::PlayCGRoutine() {
    isPlayingCG = true;
    if (engine::PlayerPrefs::GetString(SkipCGKey) != "true") {
        GameInterface::OnPlayCG();
        co_await PlayFilm(CGFile);
    }
    // Written after a failed film too, so the opening film is not tried again at the next start.
    engine::PlayerPrefs::SetString(SkipCGKey, "true");
    engine::PlayerPrefs::Save();
    isPlayingCG = false;
    m_State = SplashState::SS_WaitForUI;
}

void Splash::LateUpdate() {
    if (m_State != SplashState::SS_WaitForUI) return;
    if (!uiupdate) {
        engine::Transform* parent = GetTransform()->parent();
        // The dialog is looked up under the splash's own parent, each frame until it is found;
        // from then on the stored reference is used.
        engine::Transform* found = parent ? parent->Find(UpdateDialogName) : nullptr;
        if (found) uiupdate = engine::Ref<engine::GameObject>(found->GetGameObject());
    }
    if (!uiupdate || !uiupdate->ActiveInHierarchy()) return;
    OVLogManager::Instance().LogInfo("Splash: the update dialog is up, the splash screen is destroyed");
    for (int i = 0; i < 4; ++i) Img(i).reset();
    engine::Object::Destroy(GetGameObject());
}
