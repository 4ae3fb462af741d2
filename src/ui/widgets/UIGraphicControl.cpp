/*
 * Keeps a list of the existing controls and applies the graphic level to the targets each one
 * names. Constructor and destructor maintain the list; Refresh resolves the references and skips
 * those that find nothing. Setting SystemGraphicLevel switches nothing by itself: the controls
 * have to be refreshed afterwards, and All gives the ones to go through.
 */
#include "ui/widgets/UIGraphicControl.h"

#include <algorithm>

#include "engine/scene/GameObject.h"

EUIGraphicLevel UIGraphicControl::SystemGraphicLevel = EUIGraphicLevel::Level_Medium;

namespace {
// Never destroyed: controls still alive at exit leave it after the statics are gone.
std::vector<UIGraphicControl*>& Live() {
    static auto* s_live = new std::vector<UIGraphicControl*>();
    return *s_live;
}
}  // namespace

UIGraphicControl::UIGraphicControl() { Live().push_back(this); }

UIGraphicControl::~UIGraphicControl() {
    auto& live = Live();
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

std::vector<UIGraphicControl*> UIGraphicControl::All() {
    std::vector<UIGraphicControl*> out;
    // The list is filled by the constructor, so it can hold controls that have no object; these
    // are left out.
    for (UIGraphicControl* c : Live())
        if (c->IsAlive() && c->GetGameObject()) out.push_back(c);
    return out;
}

void UIGraphicControl::Refresh() {
    const bool on = IsOn();
    for (auto& ref : deactiveObjects)
        if (engine::GameObject* go = ref.Get(*this); go && go->ActiveSelf() != on) go->SetActive(on);
    for (auto& ref : disableAnimators)
        if (engine::Animator* a = ref.Get(*this); a && a->IsEnabled() != on) a->SetEnabled(on);
    for (auto& ref : disableAnimations)
        if (engine::Animation* a = ref.Get(*this); a && a->IsEnabled() != on) a->SetEnabled(on);
}
