#pragma once
// A light band sweeping over an image every few seconds: the image's material takes "_FlowX"
// (the band's place) and "_Power" (its strength). After a random start delay of up to 3 s (so
// that images do not sweep in step) it pauses 2.5 s, sweeps 2.5 s from 0.3 down by 0.5 a second,
// and so on; each phase is timed on real time from the frame after the last one ended.

#include "engine/scene/Component.h"
#include "engine/ui/Image.h"
#include "engine/ui/ObjectPath.h"

class OVUIFlowLight : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "OVUIFlowLight";
    engine::ObjectPathRef<engine::Image> m_Image;
    bool m_bStop = false;
    float m_fStartTime = 0;
    float m_fChangeTime = 0;
    static constexpr float m_fStartFlowX = 0.3f;

    void Start() override;
    void Update() override;

private:
    void Set(const char* property, float value);
};
