#pragma once
// Fits a designer-placed camera to an area of the UI marked by two corner nodes: the camera
// moves to the area's centre and takes its aspect, and an orthographic size from its height on
// screen (pixels × pixelForUnit over the screen height). With a raw image it draws into a square
// texture lent by the UI manager and shown there. It fits once after each enable.

#include "engine/render/Camera.h"
#include "engine/scene/Component.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "ui/widgets/UIGraphicLevel.h"

class UICameraViewPoint : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UICameraViewPoint";
    engine::ObjectPathRef<engine::RectTransform> topleft;
    engine::ObjectPathRef<engine::RectTransform> bottomright;
    engine::ObjectPathRef<engine::Camera> uicamera;
    engine::ObjectPathRef<engine::Camera> selfCamera;
    float screenOffset = 0;
    engine::ObjectPathRef<engine::RawImage> rawImage;
    float pixelForUnit = 10;
    static EUIGraphicLevel SystemGraphicLevel;
    EUIGraphicLevel SelfGraphicLevel = EUIGraphicLevel::Level_Low;
    bool UpdateView = true;

    bool IsLowGraphicLevel() const { return !uigraphic::IsOn(SystemGraphicLevel, SelfGraphicLevel); }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;
    void OnDisable() override { ReturnTexture(); }
    void OnDestroy() override { ReturnTexture(); }

private:
    void ReturnTexture();
};
