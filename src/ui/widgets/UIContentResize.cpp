/*
 * Drives its rectangle's size from the preferred size of the content. Enabling, disabling and
 * changing a limit only mark the layout dirty; the sizing itself happens in Resize when the layout
 * system calls back.
 */
#include "ui/widgets/UIContentResize.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/LayoutUtility.h"

engine::RectTransform* UIContentResize::rect() {
    if (!m_Rect) m_Rect = engine::Ref<engine::RectTransform>(engine::RectTransform::Of(GetGameObject()));
    return m_Rect.Get();
}

void UIContentResize::Set(float& field, float value) {
    if (field == value) return;
    field = value;
    // While disabled the new limit is only stored; OnEnable marks the rebuild that applies it.
    if (IsActiveAndEnabled()) MarkForRebuild();
}

void UIContentResize::MarkForRebuild() {
    if (engine::RectTransform* rt = rect()) rt->GetTransform()->MarkLayoutDirty();
}

void UIContentResize::Resize() {
    engine::RectTransform* rt = rect();
    if (!rt) return;
    // Resize runs for both layout steps, so the earlier record is cleared before the rectangle is
    // added again.
    m_Tracker.Clear();
    m_Tracker.Add(this, rt, engine::DrivenRectTransformTracker::SizeDelta);
    float width = std::max(engine::LayoutUtility::GetPreferredWidth(rt), m_minTextWidth);
    // The cap comes last, so it beats the minimum: preferred 50, minimum 100 and maximum 80 give
    // 80.
    if (m_maxTextWidth > 0) width = std::min(width, m_maxTextWidth);
    rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, width);
    float height = std::max(engine::LayoutUtility::GetPreferredHeight(rt), m_minTextHeight);
    if (m_maxTextHeight > 0) height = std::min(height, m_maxTextHeight);
    rt->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, height);
}

void UIContentResize::OnEnable() { MarkForRebuild(); }

void UIContentResize::OnDisable() {
    m_Tracker.Clear();
    MarkForRebuild();
}

