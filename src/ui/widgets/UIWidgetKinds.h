#pragma once
// Widgets a UI node keeps a slot for whose operations are not built yet: each is a component
// type that bundles can carry and a node can find, and nothing more. Each moves to its own
// files when its operations arrive (the media and text widgets have: included here for the
// callers).

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/math/Vector3.h"
#include "engine/render/Color.h"
#include "engine/render/Vector2.h"
#include "engine/scene/Component.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "resources/AssetTypes.h"
#include "ui/widgets/UIActorModel.h"
#include "ui/widgets/UIContentFitText.h"
#include "ui/widgets/UIDynamicEffect.h"
#include "ui/widgets/UIDynamicText.h"
#include "ui/widgets/UIFrameAnimation.h"
#include "ui/widgets/UIIconLoader.h"
#include "ui/widgets/UIImagePhoto.h"
#include "ui/widgets/UIPageScrollView.h"
#include "ui/widgets/UIPlayVideo.h"
#include "ui/widgets/UIPopText.h"
#include "ui/widgets/UIScreenShot.h"
#include "ui/widgets/UIScrollText.h"
#include "ui/widgets/UISkillstick.h"
#include "ui/widgets/UITextAutoChangeLine.h"

// The 2D-character preview's least form: model, offsets and scales are kept for the renderer.
class UILive2D : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UILive2D";
    std::string model;
    engine::Vector3 baseOffset, offset, baseScale{1, 1, 1}, scale{1, 1, 1};
    void SetModel(const std::string& path) { model = path; }
    void SetBaseOffset(const engine::Vector3& v) { baseOffset = v; }
    void SetOffset(float x, float y, float z) { offset = {x, y, z}; }
    void SetBaseScale(const engine::Vector3& v) { baseScale = v; }
    void SetScale(float x, float y, float z) { scale = {x, y, z}; }
};
