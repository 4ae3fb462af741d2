#include "engine/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"
#include "engine/ui/FieldJson.h"

namespace engine {

namespace {

// Every live source in the order made; the step walks a snapshot of handles. Never destroyed:
// sources held by other static objects may go after it at exit.
std::vector<AudioSource*>& AllSources() {
    static auto* s_all = new std::vector<AudioSource*>();
    return *s_all;
}

}  // namespace

AudioSource::AudioSource() { AllSources().push_back(this); }

AudioSource::~AudioSource() {
    auto& all = AllSources();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> c) {
    clip = c ? c->GetName() : std::string();
    clipAsset = std::move(c);
}

void AudioSource::Play() {
    m_Playing = true;
    m_Paused = false;
    time = 0;
}

void AudioSource::Stop() {
    m_Playing = false;
    m_Paused = false;
    time = 0;
}

void AudioSource::Pause() {
    if (m_Playing) m_Paused = true;
}

void AudioSource::UnPause() { m_Paused = false; }

void AudioSource::Advance(float dt) {
    if (!isPlaying() || !(pitch > 0) || !(dt > 0)) return;
    time += dt * pitch;
    const float length = clipLength();
    if (!(length > 0)) return;
    if (time < length) return;
    if (loop) {
        time = std::fmod(time, length);
    } else {
        // The clip has run out.
        Stop();
    }
}

void AudioSource::StepAll(float dt) {
    if (AudioListener::pause()) return;
    // A finish callback may start or stop other sources.
    static std::vector<Ref<AudioSource>> s_Snapshot;
    VisitSnapshot(s_Snapshot, AllSources(), [dt](AudioSource* s) {
        if (s->IsActiveAndEnabled()) s->Advance(dt);
    });
}

void RegisterAudioSourceComponentType() {
    fieldjson::FieldTable<AudioSource>()
        .Enabled()
        // A name, or a reference to a clip of the bundle ({"$ref": name}), whose length then
        // bounds the playback.
        .Custom(
            [](AudioSource& s, const nlohmann::json& f, const ComponentContext& ctx) {
                auto it = f.find("clip");
                if (it == f.end()) return;
                if (it->is_string()) {
                    s.clip = it->get<std::string>();
                    s.clipAsset.reset();
                } else if (it->is_object()) {
                    if (auto c = ctx.Resolve<AudioClip>(*it))
                        s.SetClip(std::move(c));
                    else
                        s.SetClip(nullptr);
                }
            },
            [](const AudioSource& s, nlohmann::json& j) {
                j["clip"] = s.clipAsset ? ComponentContext::RefOf(s.clipAsset) : nlohmann::json(s.clip);
            })
        .Member("playOnAwake", &AudioSource::playOnAwake)
        .Member("loop", &AudioSource::loop)
        .Member("volume", &AudioSource::volume)
        .Member("pitch", &AudioSource::pitch)
        .Member("time", &AudioSource::time)
        .Custom({}, [](const AudioSource& s, nlohmann::json& j) {
            j["isPlaying"] = s.isPlaying();
            j["isPaused"] = s.isPaused();
        })
        .Register("AudioSource");
}

}  // namespace engine
