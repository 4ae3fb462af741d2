#pragma once
// Replaces its rectangle's placement on particular device models or on devices with a screen
// notch, once, at creation. For each record in order: a record listing the device model name
// (exact, case-sensitive) is applied; a record without a model match that is marked isNotchWork
// is applied when the preference "IsNotchDevice" holds exactly "true". Later records override
// earlier ones. Applying sets the minimum anchor, the maximum anchor, the size delta, the
// anchored position (with z), then the offsets (minimum (left, bottom), maximum (right, top)),
// which, written last, decide the final size and position together with the anchors.

#include <string>
#include <vector>

#include "engine/math/Vector3.h"
#include "engine/render/Vector2.h"
#include "engine/scene/Component.h"

struct UIDeviceOffsetConfig {
    std::vector<std::string> deviceModelName;
    engine::Vector3 position;
    engine::Vector2 sizeDelta;
    engine::Vector2 anchorMin;
    engine::Vector2 anchorMax;
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
    bool isNotchWork = false;
};

class UIDeviceOffset : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIDeviceOffset";
    static constexpr const char* NotchKey = "IsNotchDevice";

    std::vector<UIDeviceOffsetConfig> OffsetConfigs;

    void SetConfig(const UIDeviceOffsetConfig& config);
    void Awake() override;
};
