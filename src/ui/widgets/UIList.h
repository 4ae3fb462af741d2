#pragma once
// The list and grid widget of the dialogs. Items are clones of designer-made templates
// (`TemplateItem`, and `MultiTemplateItem` found by exact name), parented under the list's object;
// the list keeps the live items in display order and an idle pool of hidden items (first in,
// first out), and lays the live items out in one of seven arrangements, sizing its own rectangle
// to fit them on both axes (then mirroring lines or cells when asked).
//
// Changes only mark a layout as pending and enable the component; its per-frame step lays out
// once, deactivates the idle pool, steps a fly-in reveal, and disables the component again when
// nothing is left (unless `IsLayoutElement`), so an idle list costs nothing per frame.
//
// Names: an item made or reused by an add is named its template's name followed by uid + 1000,
// uid raised just before (row1001, row1002, ...); a reuse pass raises uid only when it clones.
//
// In loop mode the list binds itself at creation to the nearest UILoopScrollRect at or above it,
// which decides which data indices have live items and fills them through onLoopSetData.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tween.h"
#include "engine/ui/ILayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/RectTransform.h"

class UILoopScrollRect;
class UIFastMask;

class UIList : public engine::Behaviour, public engine::ILayoutElement, public engine::ILayoutInputCalculator {
public:
    static constexpr const char* TypeName = "UIList";

    enum class Arrangement {
        Horizontal = 0,
        Vertical = 1,
        CellSnap = 2,
        HorizontalCenter = 3,
        VerticalCenter = 4,
        HorizontalAutoCellSize = 5,
        VerticalAutoCellSize = 6,
    };
    enum class Sorting { None = 0, Alphabetic = 1, Horizontal = 2, Vertical = 3, Custom = 4 };
    using OnLoopSetData = engine::Delegate<void(engine::GameObject*, int)>;

    // ---- designer fields
    engine::ObjectPathRef<engine::GameObject> TemplateItem;
    std::vector<engine::ObjectPathRef<engine::GameObject>> MultiTemplateItem;
    Arrangement arrangement = Arrangement::Horizontal;
    bool PerLineReverse = false;
    bool PerColReverse = false;
    int SpaceWidth = 0;
    int SpaceHeight = 0;
    Sorting sorting = Sorting::None;
    // Items per line; 0 or less: one unbounded line.
    int maxPerLine = 0;
    float cellWidth = 200;
    float cellHeight = 200;
    bool hideInactive = true;
    bool RepositionAllChildren = false;
    bool IsLayoutElement = false;
    bool RepositionWithLayoutElement = false;
    std::string FlyInAction;
    std::string FlyInEffectObj;
    float FlyInCD = 0.5f;
    float SmoothTime = 0;
    bool IsLoopMode = false;
    int LoopModeCount = 0;
    float AutoScrollOffsetDelta = 10;

    // ---- run-time state
    std::vector<engine::Ref<engine::GameObject>> listIdleItem;
    std::vector<engine::Ref<engine::RectTransform>> listItem;
    int m_tryAddIndex = 0;
    int uid = 0;
    bool mReposition = true;
    float m_fStarTime = 0;
    int m_iFlyIndex = 0;
    std::function<int(engine::RectTransform*, engine::RectTransform*)> onCustomSort;
    // Replaced (not added to) by a node that registers for loop data.
    OnLoopSetData onLoopSetData;
    float m_preferredWidth = 0;
    float m_preferredHeight = 0;

    // Calls the data callback for an item; nothing without one.
    void SetLoopData(engine::GameObject* item, int index);

    engine::RectTransform* rectTrans();
    UILoopScrollRect* parentLoopScrollRect() const { return m_Loop.Get(); }
    UIFastMask* fastMask() const { return m_FastMask.Get(); }
    // The direction the list grows past its view in.
    bool horizontalScroll() const;
    bool verticalScroll() const;

    // ---- items (null when the template is missing)
    engine::GameObject* AddListItem();
    engine::GameObject* AddListItemFront();
    engine::GameObject* AddMultiItem(const std::string& templateName);
    engine::GameObject* AddMultiItemFront(const std::string& templateName);
    engine::GameObject* TryAddListItem();
    engine::GameObject* TryAddMultiItem(const std::string& templateName);
    void EndTryAddListItem();
    void IdleItemByIndex(int index);
    void IdleAll();
    void RemoveItem(engine::GameObject* item);
    void RemoveItemByIndex(int index);
    void RemoveAll();
    void MoveThenRemoveAll(float screenX, float screenY, float seconds);
    engine::GameObject* GetItemByIndex(int index) const;
    int GetItemCount() const { return static_cast<int>(listItem.size()); }
    engine::GameObject* GetMultiTemplateItem(const std::string& name) const;
    int IdleCount() const;

    // ---- layout
    void SetRepositionNow(bool on);
    virtual void Reposition();
    virtual void Sort(std::vector<engine::RectTransform*>& items) { (void)items; }
    virtual void ResetPosition(const std::vector<engine::RectTransform*>& items);

    // ---- motions
    void FlyInShow() { FlyIn(FlyInAction, FlyInEffectObj, FlyInCD); }
    void FlyIn(const std::string& strAction, const std::string& strEffect, float cd);
    void StopFlyIn();
    void ScrollToBottom(float seconds);
    void ScrollToNextItem(int dir);
    bool AutoScrolling() const { return m_AutoScroll; }

    // ---- layout element
    void CalculateLayoutInputHorizontal() override {}
    void CalculateLayoutInputVertical() override {}
    float minWidth() const override { return 0; }
    float preferredWidth() const override { return m_preferredWidth; }
    float flexibleWidth() const override { return -1; }
    float minHeight() const override { return 0; }
    float preferredHeight() const override { return m_preferredHeight; }
    float flexibleHeight() const override { return -1; }
    int layoutPriority() const override { return 0; }
    bool LayoutInputsChanged() override;

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    engine::GameObject* DefaultTemplate() const { return TemplateItem.Get(*this); }
    engine::GameObject* AddFrom(engine::GameObject* tmpl, const std::string& reuseName, bool anyPooled, bool front);
    engine::GameObject* TryAddFrom(engine::GameObject* tmpl, const std::string& name);
    engine::GameObject* Clone(engine::GameObject* tmpl);
    // A template exists and is not the list's object or above it (logged).
    bool Usable(engine::GameObject* tmpl) const;
    bool HoldsList(engine::GameObject* tmpl) const;
    void Compact();
    void RevealFlyItem(int index);
    void StepFlyIn();
    bool AutoScrollStep();
    engine::Routine AutoScrollRoutine();
    bool CanScrollToNext(int dir);
    void LayOutFixed(const std::vector<engine::RectTransform*>& items);
    void LayOutAuto(const std::vector<engine::RectTransform*>& items);
    void Reverse(const std::vector<engine::RectTransform*>& items);

    engine::Ref<engine::RectTransform> m_Rect;
    engine::Ref<UILoopScrollRect> m_Loop;
    engine::Ref<UIFastMask> m_FastMask;
    engine::Ref<engine::RectTransform> m_ViewRect;
    bool m_AutoScroll = false;
    float m_AutoScrollOffsetX = 0;
    float m_SeenPreferredWidth = -1, m_SeenPreferredHeight = -1;
};
