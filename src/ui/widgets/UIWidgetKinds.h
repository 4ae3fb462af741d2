#pragma once
// Widgets a UI node keeps a slot for whose operations are not built yet: each is a component
// type that bundles can carry and a node can find, and nothing more. Each moves to its own
// files when its operations arrive.

#include "engine/scene/Component.h"
#include "engine/ui/Text.h"

class UIActorModel : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIActorModel";
};
class UISkillstick : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UISkillstick";
};
class UIScreenShot : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIScreenShot";
};
class UIFrameAnimation : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIFrameAnimation";
};
class UIPopText : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIPopText";
};
class UIImagePhoto : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIImagePhoto";
};
class UILive2D : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UILive2D";
};
class UIPageScrollView : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIPageScrollView";
};
// Texts that reveal or scroll their text.
class UIDynamicText : public engine::Text {
public:
    static constexpr const char* TypeName = "UIDynamicText";
};
class UIScrollText : public engine::Text {
public:
    static constexpr const char* TypeName = "UIScrollText";
};
