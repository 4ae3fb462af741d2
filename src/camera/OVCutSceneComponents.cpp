/*
 * Lets cutscene data drive two things through plain animated fields: a jump of the playback time
 * to a given frame, and the depth-of-field settings of a post-processing volume. The timeline
 * writes the fields through setters registered under a component name and a field name, and the
 * Update methods then carry the values over to the director or the profile.
 * RegisterCutSceneComponents has to run before bundles naming these components are read or their
 * tracks animated.
 */
#include "camera/OVCutSceneComponents.h"

#include <cmath>

#include "core/OVLogManager.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/timeline/TimelineTrackKinds.h"
#include "engine/ui/FieldJson.h"

void TimelineSkipFrameControler::Start() {
    engine::Transform* parent = GetGameObject()->GetTransform()->GetParent();
    // Without a parent, a director given earlier through SetDirector stays in use.
    if (!parent) return;
    m_Director = parent->GetGameObject()->GetComponent<engine::PlayableDirector>();
    if (!m_Director) OVLogManager::Instance().LogError("TimelineSkipFrameControler Start Can not find Director!");
    m_LastGotoFrame = 0;
}

void TimelineSkipFrameControler::Update() {
    engine::PlayableDirector* director = m_Director.Get();
    if (!m_Open || !director) return;
    // No frame rate, no jump: a zero or negative rate would give an infinite or negative time.
    if (SecondFrames <= 0) return;
    // Jumps go forward: the target must lie beyond the last one taken, so a curve that holds its
    // value causes one jump and not one per frame. With SecondFrames 60, GotoFrame 120 sets the
    // time to 2.0; a later 90 is ignored, and 0 means no jump.
    if (GotoFrame != 0 && m_LastGotoFrame < GotoFrame) {
        director->time = static_cast<float>(GotoFrame) / static_cast<float>(SecondFrames);
        m_LastGotoFrame = GotoFrame;
        OVLogManager::Instance().LogInfo("TimelineSkipFrameControler goto frame: {0}", GotoFrame);
    }
}

void DofClip::Update() {
    // The lookup repeats until a profile with depth-of-field settings turns up, then the kept
    // pointer is used. It is the volume's shared profile, so the writes below reach whatever else
    // uses that profile.
    if (!m_Dof()) {
        auto* volume = GetGameObject()->GetComponent<engine::PostProcessVolume>();
        if (volume && volume->sharedProfile && volume->sharedProfile->depthOfField) m_Profile = volume->sharedProfile;
    }
    if (engine::DepthOfField* dof = m_Dof()) {
        dof->enabled = DofEnabled;
        dof->focusDistance = FocusDistance;
        dof->aperture = Aperture;
        dof->focalLength = FocalLength;
        dof->kernelSize = MaxBlurSize;
    }
}

void RegisterCutSceneComponents() {
    engine::fieldjson::FieldTable<TimelineSkipFrameControler>()
        .Enabled()
        .Member("m_Open", &TimelineSkipFrameControler::m_Open)
        .Member("SecondFrames", &TimelineSkipFrameControler::SecondFrames)
        .Member("GotoFrame", &TimelineSkipFrameControler::GotoFrame)
        .Register("TimelineSkipFrameControler");
    engine::fieldjson::FieldTable<DofClip>()
        .Enabled()
        .Member("DofEnabled", &DofClip::DofEnabled)
        .Member("FocusDistance", &DofClip::FocusDistance)
        .Member("Aperture", &DofClip::Aperture)
        .Member("FocalLength", &DofClip::FocalLength)
        .Member("MaxBlurSize", &DofClip::MaxBlurSize)
        .Register("DofClip");

    using engine::Component;
    // Curves carry floats, so a value of 59.9 gives frame 59. Values that are not finite are
    // dropped, because converting them to an integer is undefined.
    engine::TimelineAnimatedFields::Register(
        "TimelineSkipFrameControler", "GotoFrame",
        [](const Component& c) {
            return static_cast<float>(static_cast<const TimelineSkipFrameControler&>(c).GotoFrame);
        },
        [](Component& c, float v) {
            // An animated integer takes the whole frame its curve has reached.
            if (std::isfinite(v))
                static_cast<TimelineSkipFrameControler&>(c).GotoFrame = static_cast<std::int32_t>(std::floor(v));
        });
    // One helper serves the float fields by capturing the member pointer. The casts rely on the
    // registry passing a component of the named type.
    auto dofField = [](const char* name, float DofClip::*member) {
        engine::TimelineAnimatedFields::Register(
            "DofClip", name, [member](const Component& c) { return static_cast<const DofClip&>(c).*member; },
            [member](Component& c, float v) { static_cast<DofClip&>(c).*member = v; });
    };
    dofField("FocusDistance", &DofClip::FocusDistance);
    dofField("Aperture", &DofClip::Aperture);
    dofField("FocalLength", &DofClip::FocalLength);
    // A cutscene camera's lens and a light's values, animated by the cutscene's own clips.
    engine::TimelineAnimatedFields::Register(
        "Camera", "fieldOfView", [](const Component& c) { return static_cast<const engine::Camera&>(c).fieldOfView; },
        [](Component& c, float v) { static_cast<engine::Camera&>(c).fieldOfView = v; });
    auto lightField = [](const char* name, float engine::Light::*member) {
        engine::TimelineAnimatedFields::Register(
            "Light", name, [member](const Component& c) { return static_cast<const engine::Light&>(c).*member; },
            [member](Component& c, float v) { static_cast<engine::Light&>(c).*member = v; });
    };
    lightField("intensity", &engine::Light::intensity);
    lightField("bounceIntensity", &engine::Light::bounceIntensity);
    lightField("range", &engine::Light::range);
    // The switch travels as a float: it reads as 1 or 0, and a written value must be above 0.5 to
    // turn it on, so 0.5 itself turns it off.
    engine::TimelineAnimatedFields::Register(
        "DofClip", "DofEnabled",
        [](const Component& c) { return static_cast<const DofClip&>(c).DofEnabled ? 1.0f : 0.0f; },
        [](Component& c, float v) { static_cast<DofClip&>(c).DofEnabled = v > 0.5f; });
}
