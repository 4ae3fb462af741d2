#include "engine/audio/AudioSource.h"

#include "engine/ui/FieldJson.h"

namespace engine {

void RegisterAudioSourceComponentType() {
    fieldjson::FieldTable<AudioSource>()
        .Enabled()
        .Member("clip", &AudioSource::clip)
        .Member("playOnAwake", &AudioSource::playOnAwake)
        .Member("loop", &AudioSource::loop)
        .Member("volume", &AudioSource::volume)
        .Register("AudioSource");
}

}  // namespace engine
