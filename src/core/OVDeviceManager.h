#pragma once
// What the device can afford. Every device gets the special effects and none gets real-time
// shadows; the post-processing and the scene manager ask.

class OVDeviceManager {
public:
    static OVDeviceManager& Instance();

    // Nothing to prepare; kept as the boot's step.
    void Init();

    bool IsSupportSpecialEffect() const { return true; }
    bool IsSupportRealtimeShadow() const { return false; }
};
