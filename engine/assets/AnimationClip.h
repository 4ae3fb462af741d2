#pragma once
// An animation clip: its length, frame rate, wrap mode, the events it raises on its way and the
// curves that move the transforms below the animated object.

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"

namespace engine {

enum class WrapMode { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

struct AnimationEvent {
    float time = 0;
    std::string functionName;
    std::string stringParameter;
    float floatParameter = 0;
    int intParameter = 0;
    bool operator==(const AnimationEvent&) const = default;
};

// One key of a curve: the value at a time and the slopes (value per second) on either side.
struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;
    float outTangent = 0;
    bool operator==(const Keyframe&) const = default;
};

// Keys in time order, evaluated as cubic Hermite segments; before the first key the first value
// holds, after the last the last value.
struct AnimationCurve {
    std::vector<Keyframe> keys;
    float Evaluate(float time) const;
    bool operator==(const AnimationCurve&) const = default;
};

// The transform property a curve drives: one component of the local position, rotation
// (quaternion x, y, z, w) or scale.
enum class CurveProperty : int {
    PositionX = 0,
    PositionY,
    PositionZ,
    RotationX,
    RotationY,
    RotationZ,
    RotationW,
    ScaleX,
    ScaleY,
    ScaleZ,
    Count
};

struct ClipCurve {
    std::string path;  // below the animated object, "" = the object itself
    CurveProperty property = CurveProperty::PositionX;
    AnimationCurve curve;
    bool operator==(const ClipCurve&) const = default;
};

class AnimationClip final : public Asset {
public:
    explicit AnimationClip(std::string name = {}) : Asset(std::move(name)) {}

    float length = 0;
    float frameRate = 30;
    WrapMode wrapMode = WrapMode::Default;
    bool legacy = true;
    std::vector<AnimationEvent> events;
    std::vector<ClipCurve> curves;

    // "Default", "Once", "Loop", "PingPong", "ClampForever"; false for any other text.
    static bool ParseWrapMode(std::string_view text, WrapMode& out);
    static const char* WrapModeName(WrapMode mode);
    // "localPosition.x" ... "localRotation.w" ... "localScale.z"; false for any other text.
    static bool ParseCurveProperty(std::string_view text, CurveProperty& out);
    static const char* CurvePropertyName(CurveProperty property);

protected:
    std::shared_ptr<Asset> CloneAsset() const override;
    std::int64_t PayloadSize() const override;
};

}  // namespace engine
