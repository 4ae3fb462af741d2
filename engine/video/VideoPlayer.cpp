/*
 * Finds a film's length by walking the boxes of its MP4 file, then counts real time against it,
 * one step per Update. Play resets the run and leaves a flag that the next Update turns into a
 * prepared frame. Reaching the length and Cancel both end in Finish, which raises
 * loopPointReached; Stop goes idle without an event. The full-screen calls share one static
 * reference, which each new full-screen film takes over.
 */
#include "engine/video/VideoPlayer.h"

#include <array>
#include <cstdint>
#include <fstream>

#include "engine/core/Ref.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"

namespace engine {

namespace {

Ref<VideoPlayer>& FullScreen() {
    static Ref<VideoPlayer> s_player;
    return s_player;
}

std::uint64_t BigEndian(const unsigned char* p, int n) {
    // The first byte ends up highest: 00 00 03 E8 gives 1000.
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

// Finds the box of that type among the boxes in [begin, end) of the stream; sets the payload's
// range. Sizes that run past the end end the search.
bool FindBox(std::istream& in, std::uint64_t begin, std::uint64_t end, const char* type, std::uint64_t& payload,
             std::uint64_t& payloadEnd) {
    std::uint64_t pos = begin;
    while (pos + 8 <= end) {
        std::array<unsigned char, 16> head{};
        // seekg does nothing on a stream whose fail bit is set, so the state is cleared before
        // each seek.
        in.clear();
        in.seekg(static_cast<std::streamoff>(pos));
        if (!in.read(reinterpret_cast<char*>(head.data()), 8)) return false;
        std::uint64_t size = BigEndian(head.data(), 4);
        std::uint64_t header = 8;
        // Size 1 means that the real size follows the type as 64 bits, which makes the header 16
        // bytes long.
        if (size == 1) {
            if (!in.read(reinterpret_cast<char*>(head.data() + 8), 8)) return false;
            size = BigEndian(head.data() + 8, 8);
            header = 16;
        } else if (size == 0) {
            size = end - pos;  // the box runs to the end
        }
        if (size < header || pos + size > end) return false;
        if (std::equal(type, type + 4, head.begin() + 4)) {
            payload = pos + header;
            payloadEnd = pos + size;
            return true;
        }
        // Skips the box with everything inside it, so only siblings are searched; a nested box
        // needs another call on its parent's payload.
        pos += size;
    }
    return false;
}

}  // namespace

bool VideoPlayer::ReadMp4Length(const std::string& path, double& seconds, std::string& error) {
    // Opened at the end, so that tellg gives the file size.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        error = "cannot open the film: " + path;
        return false;
    }
    const auto fileSize = static_cast<std::uint64_t>(in.tellg());
    std::uint64_t moov = 0, moovEnd = 0, mvhd = 0, mvhdEnd = 0;
    if (!FindBox(in, 0, fileSize, "moov", moov, moovEnd) || !FindBox(in, moov, moovEnd, "mvhd", mvhd, mvhdEnd)) {
        error = "no movie header in the film: " + path;
        return false;
    }
    std::array<unsigned char, 32> h{};
    const std::uint64_t available = std::min<std::uint64_t>(mvhdEnd - mvhd, h.size());
    in.clear();
    in.seekg(static_cast<std::streamoff>(mvhd));
    in.read(reinterpret_cast<char*>(h.data()), static_cast<std::streamsize>(available));
    const int version = h[0];
    // Version 1 stores its two dates and the duration in 64 bits, version 0 in 32. The time scale
    // therefore sits at 4 + 8 + 8 = 20 or 4 + 4 + 4 = 12, and the duration ends at byte 32 or 20.
    const std::uint64_t need = version == 1 ? 32 : 20;
    if (!in || available < need) {
        error = "broken movie header in the film: " + path;
        return false;
    }
    const std::uint64_t timescale = version == 1 ? BigEndian(h.data() + 20, 4) : BigEndian(h.data() + 12, 4);
    const std::uint64_t duration = version == 1 ? BigEndian(h.data() + 24, 8) : BigEndian(h.data() + 16, 4);
    if (timescale == 0) {
        error = "movie header without a time scale in the film: " + path;
        return false;
    }
    // A duration of 90000 at a time scale of 600 is 150 seconds.
    seconds = static_cast<double>(duration) / static_cast<double>(timescale);
    return true;
}

const std::shared_ptr<Texture>& VideoPlayer::NoFrame() {
    // texture() returns a reference, so the null pointer needs an object that outlives the call.
    static const std::shared_ptr<Texture> none;
    return none;
}

void VideoPlayer::Play() {
    m_Time = 0;
    m_Error.clear();
    m_Prepared = false;
    m_PrepareNext = false;
    m_FrameCount = 0;
    double length = 0;
    if (!ReadMp4Length(url, length, m_Error)) {
        m_State = State::Failed;
        // Called through a local copy, because a handler may change the member; the state is
        // already Failed by then.
        const auto handlers = errorReceived;
        handlers(*this, m_Error);
        return;
    }
    m_Length = length;
    m_State = State::Playing;
    m_PrepareNext = true;
    // The state is complete before the handlers run and nothing is written after them, so a Stop
    // or Cancel from a handler stands.
    const auto handlers = started;
    handlers(*this);
}

void VideoPlayer::Cancel() {
    if (m_State == State::Playing) Finish();
}

void VideoPlayer::Stop() {
    m_State = State::Idle;
    m_Time = 0;
    m_Prepared = false;
    m_PrepareNext = false;
}

void VideoPlayer::Update() {
    if (m_State != State::Playing) return;
    if (m_PrepareNext) {
        // The frame after Play: the film is open and its first picture is there.
        m_PrepareNext = false;
        m_Prepared = true;
        // Made once and kept for later plays of this player.
        if (!m_Frame) {
            m_Frame = std::make_shared<Texture>("VideoFrame", PlaceholderWidth, PlaceholderHeight);
            m_Frame->format = "RGBA32";
            m_Frame->pixels.assign(static_cast<std::size_t>(PlaceholderWidth) * PlaceholderHeight * 4, 0);
            // Every fourth byte from index 3 is alpha; 255 there makes the zeroed picture opaque
            // black.
            for (std::size_t i = 3; i < m_Frame->pixels.size(); i += 4) m_Frame->pixels[i] = 255;
        }
    }
    ++m_FrameCount;
    m_Time += Time::unscaledDeltaTime();
    // The time isn't cut to the length: 9.99 plus a step of 0.02 ends a 10 second film at 10.01. A
    // film of length 0 ends in its first Update.
    if (m_Time >= m_Length) Finish();
}

void VideoPlayer::Finish() {
    // Set before the event, so that a handler can call Play again without its new state being
    // overwritten.
    m_State = State::Finished;
    m_Prepared = false;
    m_PrepareNext = false;
    const auto handlers = loopPointReached;
    handlers(*this);
}

void VideoPlayer::OnDestroy() {
    // An older player leaves the reference alone when a newer film has taken it over.
    if (FullScreen().Get() == this) FullScreen().Reset();
}

VideoPlayer* VideoPlayer::PlayFullScreenMovie(const std::string& path, const Color& bg, ControlMode control,
                                              ScalingMode scaling) {
    GameObject* go = GameObject::Create("FullScreenMovie");
    auto* player = go->AddComponent<VideoPlayer>();
    player->url = path;
    player->backgroundColor = bg;
    player->scalingMode = scaling;
    player->cancelOnInput = control == ControlMode::CancelOnInput;
    // Stored before Play, so that a started handler already finds this player through
    // CurrentFullScreenMovie.
    FullScreen() = Ref<VideoPlayer>(player);
    player->Play();
    return player;
}

VideoPlayer* VideoPlayer::CurrentFullScreenMovie() {
    VideoPlayer* player = FullScreen().Get();
    return player && player->isPlaying() ? player : nullptr;
}

void VideoPlayer::CancelFullScreenMovie() {
    // Without cancelOnInput the film plays on here, though a direct Cancel still ends it.
    if (VideoPlayer* player = CurrentFullScreenMovie(); player && player->cancelOnInput) player->Cancel();
}

}  // namespace engine
