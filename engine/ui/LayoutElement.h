#pragma once
// Sizes set by hand for a UI object's layout (negative for "no opinion"), at priority 1 so they
// win over the sizes of images and texts; ignoreLayout takes the object out of its parent's
// layout group.

#include "engine/scene/Component.h"
#include "engine/ui/FieldWatch.h"
#include "engine/ui/ILayoutElement.h"

namespace engine {

class LayoutElement : public Behaviour, public ILayoutElement {
public:
    LayoutElement() = default;

    bool ignoreLayout = false;
    float minWidthValue = -1, minHeightValue = -1;
    float preferredWidthValue = -1, preferredHeightValue = -1;
    float flexibleWidthValue = -1, flexibleHeightValue = -1;
    int priority = 1;

    float minWidth() const override { return minWidthValue; }
    float preferredWidth() const override { return preferredWidthValue; }
    float flexibleWidth() const override { return flexibleWidthValue; }
    float minHeight() const override { return minHeightValue; }
    float preferredHeight() const override { return preferredHeightValue; }
    float flexibleHeight() const override { return flexibleHeightValue; }
    int layoutPriority() const override { return priority; }

    bool LayoutInputsChanged() override {
        return m_Watch.Changed(ignoreLayout, minWidthValue, minHeightValue, preferredWidthValue, preferredHeightValue,
                               flexibleWidthValue, flexibleHeightValue, priority);
    }

private:
    FieldWatch<bool, float, float, float, float, float, float, int> m_Watch;
};

}  // namespace engine
