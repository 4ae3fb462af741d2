#pragma once
// An animation clip: its length, frame rate, wrap mode and the events it raises on its way.

#include <string>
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

class AnimationClip final : public Asset {
public:
    explicit AnimationClip(std::string name = {}) : Asset(std::move(name)) {}

    float length = 0;
    float frameRate = 30;
    WrapMode wrapMode = WrapMode::Default;
    bool legacy = true;
    std::vector<AnimationEvent> events;

    // "Default", "Once", "Loop", "PingPong", "ClampForever"; false for any other text.
    static bool ParseWrapMode(std::string_view text, WrapMode& out);
    static const char* WrapModeName(WrapMode mode);

protected:
    std::shared_ptr<Asset> CloneAsset() const override;
    std::int64_t PayloadSize() const override;
};

}  // namespace engine
