#pragma once
// On every dialog root: the canvas the dialog lives on, its layer (drawing order among the
// dialogs of that canvas: a higher layer draws on top) and whether it covers the whole screen.
// Started configurations are kept per canvas in ascending layer order, and each one's place in
// that list is its sibling index under the canvas.

#include <map>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

class UIPanelConfig : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIPanelConfig";

    int Layer = 1000;
    int m_canvasType = 0;  // an OVUIManager::CanvasType
    bool IsFullScreen = false;

    int canvastype() const { return m_canvasType; }

    // Layer = layer; once started the canvas's list is re-sorted and this object alone takes its
    // new place as sibling index.
    void SetNewLayer(int layer);
    // Moves the object under the canvas of that type (local values kept) and into its list.
    void SetNewCanvasType(int eType);

    void Start() override;
    void OnDestroy() override;

    // The started configurations on a canvas, in list order (empty for none).
    static std::vector<UIPanelConfig*> PanelsOn(int canvasType);
    // The type's name and field reader for bundles.
    static void RegisterType();

private:
    using List = std::vector<engine::Ref<UIPanelConfig>>;
    static std::map<int, List>& Panels();
    // Drops entries whose component is gone and sorts by layer (stable for equal layers).
    static void Sort(List& list);
    static void Remove(List& list, const UIPanelConfig* panel);
    static int IndexOf(const List& list, const UIPanelConfig* panel);
    void AddToCanvasList(bool placeAll);
};
