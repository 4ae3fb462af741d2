#pragma once
// The list and grid widget, in the least form the UI nodes need: template items, live items and
// an idle pool, fixed cells, loop-mode fields, and its motions as state with their end effects.
//
// Templates: the direct children of the list's object present at its first use (the first is
// the default template); they are made inactive and stay so. An item is an idle item of its
// template or a copy named the template's name followed by a running number from 1001,
// parented under the list and activated. Live items sit in fixed cells of cellWidth x
// cellHeight, maxPerLine to a line: lines go down (or, with horizontalScroll, to the right),
// from the top left of the list's rectangle, whose size along the scroll axis follows the lines.
//
// In loop mode the UILoopScrollRect above the list (parentLoopScrollRect) decides which data
// entries have live items and asks for their data through onLoopSetData.

#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"

class UILoopScrollRect;

class UIList : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIList";

    int LoopModeCount = 0;
    bool IsLoopMode = false;
    float cellWidth = 0;
    float cellHeight = 0;
    int maxPerLine = 1;
    bool horizontalScroll = false;
    // Replaced (not added to) by a node that registers for loop data.
    engine::Delegate<void(engine::GameObject*, int)> onLoopSetData;

    // Asks the data callback for an item's data; nothing without a callback.
    void SetLoopData(engine::GameObject* item, int index);

    engine::RectTransform* rectTrans();
    UILoopScrollRect* parentLoopScrollRect();

    // ---- items (null when the list has no such template)
    engine::GameObject* AddListItem() { return AddFrom(DefaultTemplate(), false); }
    engine::GameObject* AddListItemFront() { return AddFrom(DefaultTemplate(), true); }
    engine::GameObject* AddMultiItem(const std::string& templateName) {
        return AddFrom(FindTemplate(templateName), false);
    }
    engine::GameObject* AddMultiItemFront(const std::string& templateName) {
        return AddFrom(FindTemplate(templateName), true);
    }
    // A reuse pass: the item at the pass index when its name holds the template's name, else a
    // new one inserted there; EndTryAddListItem removes the items after the pass.
    engine::GameObject* TryAddListItem() { return TryAddFrom(DefaultTemplate()); }
    engine::GameObject* TryAddMultiItem(const std::string& templateName) {
        return TryAddFrom(FindTemplate(templateName));
    }
    void EndTryAddListItem();
    void RemoveItem(engine::GameObject* item);
    void RemoveItemByIndex(int index);
    void RemoveAll();
    void IdleItemByIndex(int index);
    void IdleAll();
    int GetItemCount() const { return static_cast<int>(m_Items.size()); }
    // Null outside 0 .. count - 1.
    engine::GameObject* GetItemByIndex(int index) const;
    int IdleCount() const;
    // Puts the live items in the given order (items not live are skipped), for the loop view.
    void SortItems(const std::vector<engine::GameObject*>& order);

    // ---- layout
    void SetRepositionNow(bool on);
    bool repositionPending() const { return m_Reposition; }
    virtual void Reposition();
    // Where the cell of a position along the lines is (top left of the list's rectangle).
    engine::Vector2 CellPosition(int position) const;
    // Lines needed for that many cells.
    int LineCount(int cells) const;

    // ---- motions: state now, the end effect when the time is up (game time)
    void FlyInShow() { m_FlyingIn = true; }
    void StopFlyIn() { m_FlyingIn = false; }
    bool flyingIn() const { return m_FlyingIn; }
    // The items go to the screen point over the time, then all are removed.
    void MoveThenRemoveAll(float screenX, float screenY, float seconds);
    // The content goes to its end over the time.
    void ScrollToBottom(float seconds);
    // One cell in the direction's sign over a short time; nothing for 0.
    void ScrollToNextItem(int direction);
    bool AutoScrolling() const { return m_ScrollLeft > 0; }
    static constexpr float NextItemTime = 0.2f;

    void Update() override;

private:
    struct Template {
        std::string name;
        engine::Ref<engine::GameObject> object;
    };
    void Init();
    const Template* DefaultTemplate();
    const Template* FindTemplate(const std::string& name);
    engine::GameObject* AddFrom(const Template* t, bool front);
    engine::GameObject* TryAddFrom(const Template* t);
    engine::GameObject* Make(const Template& t);
    void Idle(engine::GameObject* item);
    void Compact();

    bool m_Inited = false;
    std::vector<Template> m_Templates;
    std::vector<engine::Ref<engine::GameObject>> m_Items;
    // Idle items with their template's name.
    std::vector<std::pair<std::string, engine::Ref<engine::GameObject>>> m_Idle;
    std::vector<std::string> m_ItemTemplate;  // parallel to m_Items
    int m_Counter = 1000;
    int m_TryIndex = 0;
    bool m_Reposition = false;
    bool m_FlyingIn = false;
    float m_RemoveLeft = -1;
    float m_BottomLeft = -1;
    float m_ScrollLeft = 0;
    int m_ScrollDirection = 0;
    engine::Ref<engine::RectTransform> m_Rect;
    engine::Ref<UILoopScrollRect> m_Loop;
    bool m_LoopLooked = false;
};
