#pragma once
// The widgets a UI node keeps a slot for, each in its own files now: included here for the
// callers.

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
#include "ui/widgets/UILive2D.h"
#include "ui/widgets/UIPageScrollView.h"
#include "ui/widgets/UIPlayVideo.h"
#include "ui/widgets/UIPopText.h"
#include "ui/widgets/UIScreenShot.h"
#include "ui/widgets/UIScrollText.h"
#include "ui/widgets/UISkillstick.h"
#include "ui/widgets/UITextAutoChangeLine.h"
