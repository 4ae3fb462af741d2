#pragma once
// Registers the widget components with the component type registry, so that bundles carry
// them: "UICompTable", "UIRichText", "UIList", "UILoopScrollRect", "UICircleImage" and the
// widget kinds of UIWidgetKinds.h, the scroll widgets ("UIPageScrollView", "UIMoveScrollRect",
// "UIScrollFollower", "UIFastMask", "UIAutoActiveInViewport") and the layout components
// ("UIContentResize", "UIContentGroup", "UIHeightGroup", "UIDeviceOffset", "UIGroup"), each under
// its class name. Calling it again does no harm.

class UIWidgetTypes {
public:
    static void Register();
};
