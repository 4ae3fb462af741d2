#pragma once
// Sizes its rectangle to the preferred size of its content (the layout system's answer for the
// rectangle) within a minimum and a maximum: width = max(preferred width, minimum), capped by the
// maximum when that is above 0; then height = max(preferred height, minimum), measured after the
// width was set (so text wraps at the new width), capped the same way. Both layout steps run the
// whole step. Setting a different limit and enabling mark the rectangle for a layout rebuild (a
// size change marks it through the rectangle's own setters); disabling releases the driven size
// and marks it too.

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"

class UIContentResize : public engine::Behaviour, public engine::ILayoutSelfController {
public:
    static constexpr const char* TypeName = "UIContentResize";

    float maxTextWidth() const { return m_maxTextWidth; }
    float maxTextHeight() const { return m_maxTextHeight; }
    float minTextWidth() const { return m_minTextWidth; }
    float minTextHeight() const { return m_minTextHeight; }
    void SetMaxTextWidth(float v) { Set(m_maxTextWidth, v); }
    void SetMaxTextHeight(float v) { Set(m_maxTextHeight, v); }
    void SetMinTextWidth(float v) { Set(m_minTextWidth, v); }
    void SetMinTextHeight(float v) { Set(m_minTextHeight, v); }

    void SetLayoutHorizontal() override { Resize(); }
    void SetLayoutVertical() override { Resize(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    engine::RectTransform* rect();
    void Set(float& field, float value);
    void Resize();
    void MarkForRebuild();

    engine::Ref<engine::RectTransform> m_Rect;
    engine::DrivenRectTransformTracker m_Tracker;
    float m_maxTextWidth = 0;
    float m_maxTextHeight = 0;
    float m_minTextWidth = 0;
    float m_minTextHeight = 0;
};
