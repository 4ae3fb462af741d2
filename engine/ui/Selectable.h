#pragma once
// The base of the controls: an interactable flag (also refused by a canvas group above that is
// not interactable), and the pointer and selection state the control is in. A press with the
// left button selects the control in the current event system.

#include <vector>

#include "engine/scene/Component.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ObjectPath.h"

namespace engine {

class Graphic;
class RectTransform;

class Selectable : public Behaviour,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public ISelectHandler,
                   public IDeselectHandler {
public:
    enum class SelectionState { Normal = 0, Highlighted = 1, Pressed = 2, Selected = 3, Disabled = 4 };

    bool interactable() const { return m_Interactable; }
    void SetInteractable(bool on);
    // Interactable, and allowed by every canvas group above.
    bool IsInteractable() const;
    SelectionState currentSelectionState() const;
    bool isPointerInside() const { return m_PointerInside; }
    bool isPointerDown() const { return m_PointerDown; }
    bool hasSelection() const { return m_HasSelection; }

    RectTransform* rectTransform() const;
    // The graphic the control's state transitions tint (none until set); kept as state.
    Graphic* targetGraphic() const { return m_TargetGraphic.Get(*this); }
    void SetTargetGraphic(Graphic* g) { m_TargetGraphic.Set(g); }
    void SetTargetGraphicPath(std::string path) { m_TargetGraphic.SetPath(std::move(path)); }
    nlohmann::json TargetGraphicJson() const { return m_TargetGraphic.ToJson(*this); }
    // Selects this control in the current event system.
    void Select();

    // Enabled selectables on active objects.
    static std::vector<Selectable*> allSelectables();

    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerEnter(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    Selectable() = default;

private:
    bool m_Interactable = true;
    ObjectPathRef<Graphic> m_TargetGraphic;
    bool m_PointerInside = false;
    bool m_PointerDown = false;
    bool m_HasSelection = false;
};

}  // namespace engine
