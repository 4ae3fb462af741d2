#pragma once
// Renders its camera into PNG files, once (oneshot) or as a timed series (shotStart: shotCount
// shots every shotInterval seconds, then "ShotScreen Finish" on the engine console); in the
// editor also one shot every frame while Insert is held.
//
// First frame: the object's camera and the screen's size. A shot: a Width × Height render target
// with a 24-bit depth buffer; the camera renders into it once (its own target restored after),
// the pixels are read back and encoded as PNG into the data folder + "/screenshot/" + the local
// time in 100 ns ticks + ".png", the folder made when missing. Headless, the picture is the
// camera's clear colour. A shot that cannot be made or written is an error line on the console;
// nothing is raised.

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

class ScreenShotCamera final : public engine::Behaviour {
public:
    engine::Ref<engine::Camera> screenshotCamera;
    bool oneshot = false;
    bool shotStart = false;
    int shotCount = 60;
    float shotInterval = 0.04f;
    float shotTime = 0;
    int Width = 0;
    int Height = 0;

    void Start() override;
    void Update() override;

    // One shot; false (logged) when it could not be written.
    bool Shot();

    // The local time as ticks of 100 ns since 0001-01-01, the file name of a shot taken now.
    static std::int64_t LocalTicksNow();

    static void RegisterComponentType();
};
