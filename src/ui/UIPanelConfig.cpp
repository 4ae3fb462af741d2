/*
 * Orders the dialogs on each canvas by layer and mirrors that order in their sibling indices. A
 * shared map holds one list per canvas type, and a panel belongs in the list of its current
 * m_canvasType. Start, SetNewLayer and SetNewCanvasType all go through AddToCanvasList, which
 * adds, sorts and places.
 */
#include "ui/UIPanelConfig.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/FieldJson.h"
#include "ui/OVUIManager.h"

std::map<int, UIPanelConfig::List>& UIPanelConfig::Panels() {
    static std::map<int, List> s_panels;
    return s_panels;
}

void UIPanelConfig::Sort(List& list) {
    // Dead references go first, since the comparison below dereferences both sides.
    std::erase_if(list, [](const engine::Ref<UIPanelConfig>& p) { return !p; });
    // Stable, so panels of equal layer keep their order: layers 5, 1, 5 become 1, the first 5, the
    // second 5.
    std::stable_sort(
        list.begin(), list.end(),
        [](const engine::Ref<UIPanelConfig>& a, const engine::Ref<UIPanelConfig>& b) { return a->Layer < b->Layer; });
}

void UIPanelConfig::Remove(List& list, const UIPanelConfig* panel) {
    std::erase_if(list, [panel](const engine::Ref<UIPanelConfig>& p) { return !p || p.Get() == panel; });
}

int UIPanelConfig::IndexOf(const List& list, const UIPanelConfig* panel) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].Get() == panel) return static_cast<int>(i);
    return -1;
}

// With placeAll each panel in the list gets its index; otherwise only this panel is moved to its
// sorted place.
void UIPanelConfig::AddToCanvasList(bool placeAll) {
    List& list = Panels()[m_canvasType];
    if (IndexOf(list, this) < 0) list.emplace_back(this);
    Sort(list);
    if (placeAll) {
        for (std::size_t i = 0; i < list.size(); ++i) list[i]->GetTransform()->SetSiblingIndex(static_cast<int>(i));
    } else {
        const int index = IndexOf(list, this);
        if (index >= 0) GetTransform()->SetSiblingIndex(index);
    }
}

void UIPanelConfig::Start() {
    List& list = Panels()[m_canvasType];
    // A panel already listed, for example by SetNewCanvasType before Start, has been placed and is
    // not placed again.
    if (IndexOf(list, this) >= 0) return;
    AddToCanvasList(true);
}

void UIPanelConfig::OnDestroy() {
    auto it = Panels().find(m_canvasType);
    if (it != Panels().end()) Remove(it->second, this);
}

void UIPanelConfig::SetNewLayer(int layer) {
    Layer = layer;
    auto it = Panels().find(m_canvasType);
    // A panel not listed yet only stores the layer; Start will sort it in.
    if (it == Panels().end() || IndexOf(it->second, this) < 0) return;
    AddToCanvasList(false);
}

void UIPanelConfig::SetNewCanvasType(int eType) {
    if (eType == m_canvasType) return;
    auto it = Panels().find(m_canvasType);
    // Leaves the old list before m_canvasType changes, because that value is the key under which
    // the list is found.
    if (it != Panels().end()) Remove(it->second, this);
    engine::GameObject* canvas = OVUIManager::Instance().GetCanvas(eType);
    GetTransform()->SetParent(canvas ? canvas->GetTransform() : nullptr, false);
    m_canvasType = eType;
    AddToCanvasList(false);
}

std::vector<UIPanelConfig*> UIPanelConfig::PanelsOn(int canvasType) {
    std::vector<UIPanelConfig*> out;
    auto it = Panels().find(canvasType);
    if (it == Panels().end()) return out;
    for (const auto& p : it->second)
        if (p) out.push_back(p.Get());
    return out;
}

void UIPanelConfig::RegisterType() {
    using namespace engine::fieldjson;
    // Layer orders the dialogs of a canvas, so any int is one (a lower one draws below); the
    // canvas type must name one of the canvases.
    FieldTable<UIPanelConfig>()
        .Member("Layer", &UIPanelConfig::Layer)
        .Custom(
            [](UIPanelConfig& c, const nlohmann::json& f, const engine::ComponentContext&) {
                // A value that is not an integer from 0 to CanvasCount - 1 leaves the field
                // unchanged.
                if (auto* v = Get(f, "m_canvasType"))
                    if (auto n = engine::jsonchecks::Integer<int>(*v, 0, OVUIManager::CanvasCount - 1))
                        c.m_canvasType = *n;
            },
            [](const UIPanelConfig& c, nlohmann::json& j) { j["m_canvasType"] = c.m_canvasType; })
        .Member("IsFullScreen", &UIPanelConfig::IsFullScreen)
        .Register(TypeName);
}
