/*
 * Samples keyframed curves and maps the clip's enums to and from their text names. Evaluate clamps
 * outside the keyed range, then finds the two keys around t and blends them with a cubic Hermite.
 * The parsers write their output only on a match, so a value the caller set beforehand serves as
 * the default.
 */
#include "engine/assets/AnimationClip.h"

namespace engine {

namespace {
// Indexed by the CurveProperty value, so the order here must match the enum's exactly.
constexpr const char* kCurveProperties[] = {"localPosition.x", "localPosition.y", "localPosition.z", "localRotation.x",
                                            "localRotation.y", "localRotation.z", "localRotation.w", "localScale.x",
                                            "localScale.y",    "localScale.z"};
}  // namespace

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    // The segment holding t: keys are few per curve, a binary search keeps long curves cheap.
    std::size_t lo = 0, hi = keys.size() - 1;
    // Keeps keys[lo].time <= t < keys[hi].time: with keys at 0, 1, 2, 3 and t = 1.5 the pair goes
    // from (0, 3) to (1, 3) to (1, 2). Where several keys share the time t, the last of them
    // becomes lo.
    while (hi - lo > 1) {
        const std::size_t mid = (lo + hi) / 2;
        (keys[mid].time <= t ? lo : hi) = mid;
    }
    const Keyframe& a = keys[lo];
    const Keyframe& b = keys[hi];
    const float dt = b.time - a.time;
    if (dt <= 0) return b.value;
    const float s = (t - a.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    // Tangents are slopes per second while s runs from 0 to 1, hence the factor dt below. At s =
    // 0.5 the weights are 0.5, 0.125, 0.5 and -0.125.
    const float h00 = 2 * s3 - 3 * s2 + 1, h10 = s3 - 2 * s2 + s, h01 = -2 * s3 + 3 * s2, h11 = s3 - s2;
    return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

bool AnimationClip::ParseCurveProperty(std::string_view text, CurveProperty& out) {
    for (int i = 0; i < static_cast<int>(CurveProperty::Count); ++i)
        if (text == kCurveProperties[i]) {
            out = static_cast<CurveProperty>(i);
            return true;
        }
    return false;
}

const char* AnimationClip::CurvePropertyName(CurveProperty property) {
    const int i = static_cast<int>(property);
    return i >= 0 && i < static_cast<int>(CurveProperty::Count) ? kCurveProperties[i] : "";
}

bool AnimationClip::ParseWrapMode(std::string_view text, WrapMode& out) {
    static constexpr std::pair<const char*, WrapMode> kModes[] = {{"Default", WrapMode::Default},
                                                                  {"Once", WrapMode::Once},
                                                                  {"Loop", WrapMode::Loop},
                                                                  {"PingPong", WrapMode::PingPong},
                                                                  {"ClampForever", WrapMode::ClampForever}};
    for (auto& [name, mode] : kModes)
        if (text == name) {
            out = mode;
            return true;
        }
    return false;
}

const char* AnimationClip::WrapModeName(WrapMode mode) {
    switch (mode) {
        case WrapMode::Once:
            return "Once";
        case WrapMode::Loop:
            return "Loop";
        case WrapMode::PingPong:
            return "PingPong";
        case WrapMode::ClampForever:
            return "ClampForever";
        default:
            return "Default";
    }
}

// A field added to the class must be copied here too, or clones fall back to its default.
std::shared_ptr<Asset> AnimationClip::CloneAsset() const {
    auto copy = std::make_shared<AnimationClip>(GetName());
    copy->length = length;
    copy->frameRate = frameRate;
    copy->wrapMode = wrapMode;
    copy->legacy = legacy;
    copy->events = events;
    copy->curves = curves;
    return copy;
}

std::int64_t AnimationClip::PayloadSize() const {
    // The events, the curve keys and a sample per frame.
    std::int64_t keys = 0;
    for (auto& c : curves) keys += static_cast<std::int64_t>(c.curve.keys.size());
    // The frame count is cut to a whole number: 2 seconds at 30 frames per second add 60 * 16 =
    // 960 bytes.
    return static_cast<std::int64_t>(events.size() * sizeof(AnimationEvent)) + keys * sizeof(Keyframe) +
           static_cast<std::int64_t>(length * frameRate) * 16;
}

}  // namespace engine
