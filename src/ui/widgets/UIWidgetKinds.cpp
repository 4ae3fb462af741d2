#include "ui/widgets/UIWidgetKinds.h"

#include <algorithm>
#include <cmath>

#include "core/OVLogManager.h"
#include "engine/assets/PngTexture.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/TextGenerator.h"
#include "resources/OVAssetsManager.h"

void UIPageScrollView::InitListPage() {
    m_Count = 0;
    m_Page = 0;
    engine::ScrollRect* scroll = GetComponent<engine::ScrollRect>();
    engine::RectTransform* content = scroll ? scroll->content() : nullptr;
    if (!content) return;
    engine::Transform* t = content->GetTransform();
    for (int i = 0; i < t->childCount(); ++i)
        if (t->GetChild(i)->GetGameObject()->ActiveSelf()) ++m_Count;
    ScrollToPage(0);
}

void UIPageScrollView::ScrollToPage(int page) {
    if (m_Count <= 0) return;
    m_Page = page < 0 ? 0 : page >= m_Count ? m_Count - 1 : page;
    engine::ScrollRect* scroll = GetComponent<engine::ScrollRect>();
    if (!scroll) return;
    const float position = m_Count > 1 ? static_cast<float>(m_Page) / static_cast<float>(m_Count - 1) : 0;
    // Vertical pages run from the top (1) down.
    if (vertical)
        scroll->SetVerticalNormalizedPosition(1 - position);
    else
        scroll->SetHorizontalNormalizedPosition(position);
}
