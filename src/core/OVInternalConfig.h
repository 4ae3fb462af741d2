#pragma once
// Tuning values shipped in "gameconfig/ovinternal.cfg": what to preload, persistent pools, grass
// bending, the rim-colour flash curve, camera limits, fly speeds, loot-drop motion, long-press
// time, shadow bias, scene darkening, depth-of-field threshold, hurt-shake cool-down, the
// publisher id of the desktop bridges and the desktop-release window sizes.
//
// Read once in the client start; readers take the values from the singleton when they need them.
// Before Init every value is 0 or empty.
//
// File: UTF-8 XML rooted in "internal". The root's child elements are applied in file order by
// tag (case-sensitive; other tags skipped); values are attributes; an absent (or empty) attribute
// reads as 0; numbers are read in the invariant culture. An element given twice is read twice:
// scalars keep the later value, lists grow. A value that is present but not a number is logged
// once, naming the element and attribute, and leaves that value as it was (a list entry gets 0 so
// that parallel lists stay aligned; a dictionary pair is not stored); the rest of the file is
// still read.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class OVInternalConfig {
public:
    static constexpr const char* InternalCfgFile = "gameconfig/ovinternal.cfg";

    struct Color {
        float r = 0.0f;
        float g = 0.0f;
        float b = 0.0f;
        float a = 0.0f;
        bool operator==(const Color&) const = default;
    };

    // Name -> number pairs in the order the names first appear in the file; a name given again
    // keeps its place and takes the later number.
    using NamedCounts = std::vector<std::pair<std::string, std::int32_t>>;

    static OVInternalConfig& Instance();

    // Resets the values that have a start value, empties the dictionaries, makes new empty lists,
    // then reads the file through the data-path override order. Answers false (with an error line,
    // the reset values standing) when the file is missing or empty, is not well-formed XML or is
    // not rooted in "internal"; true otherwise.
    bool Init();

    // name -> load-type flags, loaded once the shader bundle is in ("Preload": "name", "loadtype").
    NamedCounts PreloadAssets;
    // name -> number of persistent pooled copies ("Persistent": "name", "count").
    NamedCounts PersistentObject;

    float GrassPushForce = 0.0f;
    float GrassBackFactor = 0.0f;  // a value of 0 or less in the file becomes 1
    float GrassMoveTotalTime = 0.0f;
    float GrassActorRoleRadius = 0.0f;
    float GrassSpeedFactor = 0.0f;
    std::vector<float> GrassMoveDistance;  // "GrassMove0" .. "GrassMove100", "DistanceRate"

    float CameraNonlinearCallbackTime = 0.0f;
    float FlyUpSpeed = 0.0f;
    float FlyDownSpeed = 0.0f;
    float LongPressCD = 0.0f;        // reset to 1
    float PlayerSoundVolume = 0.0f;  // the file's value / 100
    float BossSoundVolume = 0.0f;
    float OtherSoundVolume = 0.0f;
    float PinScaleFactor = 0.0f;
    float ChooseRoleSwipeFactor = 0.0f;  // reset to 0.01
    float DropItemMinStayTime = 0.0f;    // reset to 2
    float DropItemStepLength = 0.0f;     // reset to 0.5
    std::int32_t DropItemStepCount = 0;  // reset to 3

    // Number of all children of "RimColor"; the key lists hold the correctly numbered ones.
    std::int32_t RimColorCount = 0;
    std::vector<float> RimColorColor;
    std::vector<float> RimColorPower;
    std::vector<float> RimColorIntensity;
    std::vector<float> RimColorShadowCoef;

    float JoystickDragBaseRadius = 0.0f;  // reset to 0
    float ShadowBias = 0.0f;              // reset to 0.05
    float HitFlyStandUpTime = 0.0f;       // reset to 0.5
    float SceneDarkChangeTime = 0.0f;     // reset to 0.5
    Color SceneDarkAmbientColor;          // reset to (0.5, 0.5, 0.5, 1); alpha always 1
    float DofMinStartParam = 0.0f;        // reset to 0.5
    float HurtShakeCD = 0.0f;             // reset to 0.5
    std::int32_t TestPlatformId = 0;      // reset to 0
    float CameraMaxPitch = 0.0f;
    float CameraMinPitch = 0.0f;

    // Number of all children of "WindowReleaseDefaultScreenResolution"; the lists hold the
    // children at position k (from 1) whose tag is "ScreenResolution<k>".
    std::int32_t WindowReleaseDefaultScreenResolutionCount = 0;  // reset to 0
    std::vector<std::int32_t> ScreenResolutionWidth;
    std::vector<std::int32_t> ScreenResolutionHeight;
    std::vector<std::int32_t> ScreenResolutionPriority;  // lower is preferred
    std::vector<std::string> ScreenResolutionName;

private:
    OVInternalConfig() = default;
    void Reset();
};
