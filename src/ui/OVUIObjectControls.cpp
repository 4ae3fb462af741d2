// Toggles, sliders, scroll views and pages of the UI node.

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/ToggleGroup.h"
#include "ui/OVUIObject.h"
#include "ui/widgets/UIWidgetKinds.h"

// False also when the node has no toggle, so the result alone does not prove that one exists.
bool OVUIObject::GetToggleOn() {
    engine::Toggle* t = toggle();
    return t && t->isOn();
}

// A node without a toggle, or a toggle that belongs to no group, counts as no toggle being on.
bool OVUIObject::GetToggleGroupAnyOn() {
    engine::Toggle* t = toggle();
    engine::ToggleGroup* group = t ? t->group() : nullptr;
    return group && group->AnyTogglesOn();
}

void OVUIObject::SetToggleOn(bool on) {
    if (engine::Toggle* t = toggle()) t->SetIsOn(on);
}

void OVUIObject::SetToggleOnWithoutNotify(bool on) {
    if (engine::Toggle* t = toggle()) t->SetIsOnWithoutNotify(on);
}

// Raises the event with the current state and changes nothing, so it can follow
// SetToggleOnWithoutNotify once listeners should hear of the new value.
void OVUIObject::NotifyValueChanged() {
    if (engine::Toggle* t = toggle())
        engine::Engine::RaiseGuarded("Toggle.onValueChanged", t->onValueChanged, t->isOn());
}

void OVUIObject::SetToggleInteractable(bool on) {
    if (engine::Toggle* t = toggle()) t->SetInteractable(on);
}

void OVUIObject::SetSliderValue(float value) {
    if (engine::Slider* s = slider()) s->SetValue(value);
}

// 0 stands both for a missing slider and for a slider that is really at 0; GetSliderMin and
// GetSliderMax answer the same way.
float OVUIObject::GetSliderValue() {
    engine::Slider* s = slider();
    return s ? s->value() : 0;
}

void OVUIObject::SetSliderMin(float value) {
    if (engine::Slider* s = slider()) s->SetMinValue(value);
}

void OVUIObject::SetSliderMax(float value) {
    if (engine::Slider* s = slider()) s->SetMaxValue(value);
}

float OVUIObject::GetSliderMin() {
    engine::Slider* s = slider();
    return s ? s->minValue() : 0;
}

float OVUIObject::GetSliderMax() {
    engine::Slider* s = slider();
    return s ? s->maxValue() : 0;
}

bool OVUIObject::IsSliderWholeNumber() {
    engine::Slider* s = slider();
    return s && s->wholeNumbers();
}

// A UILoopScrollRect among the parents is taken first, and a plain ScrollRect is tried only when
// there is none. The result tells whether either was found, not whether its state changed.
bool OVUIObject::UnlockScrollrect(bool unlock) {
    engine::GameObject* go = GetGameObject();
    if (auto* loop = go->GetComponentInParent<UILoopScrollRect>(true)) {
        loop->SetScrollDisable(unlock);
        return true;
    }
    if (auto* scroll = go->GetComponentInParent<engine::ScrollRect>(true)) {
        scroll->SetEnabled(unlock);
        return true;
    }
    return false;
}

bool OVUIObject::HasScroll() const {
    engine::GameObject* go = GetGameObject();
    return go->GetComponentInParent<UILoopScrollRect>() || go->GetComponentInParent<engine::ScrollRect>();
}

// Gives the axis-aligned box of the source's four corners in the target's local space. Corners
// with x from -50 to 150 give centre 50 and size 200. A null argument gives a default Bounds.
OVUIObject::Bounds OVUIObject::TransformBoundsTo(const engine::RectTransform* source, const engine::Transform* target) {
    if (!source || !target) return {};
    const auto corners = source->GetWorldCorners();
    // Starting from a real corner rather than from zero keeps the origin out of the box when the
    // rectangle does not cover it.
    engine::Vector3 lo = target->InverseTransformPoint(corners[0]);
    engine::Vector3 hi = lo;
    for (const auto& c : corners) {
        const engine::Vector3 p = target->InverseTransformPoint(c);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    return {(lo + hi) * 0.5f, hi - lo};
}

// Moves the scroll position so that the named child's centre comes to the centre of the view, as
// far as the ends of the content allow. An axis of 1 is vertical, any other value horizontal.
void OVUIObject::ScrollrectToCenter(std::string_view childName, int axis) {
    engine::ScrollRect* scroll = scrollrect();
    OVUIObject* child = scroll ? FindChildEX(childName) : nullptr;
    if (!child) return;
    engine::RectTransform* view = scroll->viewport();
    // A scroll rect with no viewport assigned acts as its own view.
    if (!view) view = scroll->GetComponent<engine::RectTransform>();
    engine::RectTransform* item = child->rectTrans();
    if (!view || !item) return;
    // Item and content are both measured in the view's local space, so they can be compared
    // directly with view->rect().
    const Bounds itemBounds = TransformBoundsTo(item, view->GetTransform());
    const engine::Rect viewRect = view->rect();
    const Bounds content = TransformBoundsTo(scroll->content(), view->GetTransform());
    const bool vertical = axis == 1;
    // The distance the content can travel, which equals one full unit of normalized position. At 0
    // there is nothing to scroll, and the divisions below would fail.
    const float d = vertical ? content.size.y - viewRect.height : content.size.x - viewRect.width;
    if (d == 0) return;
    if (vertical) {
        // With content 1000 high and a view of 200, d is 800. An item 200 below the view's centre
        // gives delta 0.25, so position 1 becomes 0.75. The clamp stops items near an end from
        // pushing the position past it.
        const float delta = (viewRect.center().y - itemBounds.center.y) / d;
        scroll->SetVerticalNormalizedPosition(std::clamp(scroll->verticalNormalizedPosition() - delta, 0.0f, 1.0f));
    } else {
        const float delta = (viewRect.center().x - itemBounds.center.x) / d;
        scroll->SetHorizontalNormalizedPosition(std::clamp(scroll->horizontalNormalizedPosition() - delta, 0.0f, 1.0f));
    }
}

void OVUIObject::InitPage() {
    if (UIPageScrollView* pages = pagescrollview()) pages->InitListPage();
}

void OVUIObject::ScrollPre() {
    if (UIPageScrollView* pages = pagescrollview()) pages->ScrollPre();
}

void OVUIObject::ScrollNext() {
    if (UIPageScrollView* pages = pagescrollview()) pages->ScrollNext();
}
