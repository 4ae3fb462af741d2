#pragma once
// The rectangular clipping mask of scrolled lists, re-clipping only when something changed or at
// a fixed rate: the engine's clipping pass calls PerformClipping once per canvas update, which
// clips on the next NeedUpdateCount passes (3 after a change) and otherwise once whenever more
// than UpdateCD (0.04 s) of scaled frame time has accumulated over skipped passes; a skipped
// pass leaves the children with the clip of the last pass performed. Changes: a value change of
// the scroll view or recycling view it names (listened to from its first frame until destroyed),
// enabling, disabling, a size change of its rectangle, a parent change (and the moment before
// it), a canvas-group change, a canvas-hierarchy change, SetNeedUpdate(), and a layout of a
// UIList below it (which sets the counter itself).

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"

class UILoopScrollRect;

class UIFastMask : public engine::RectMask2D {
public:
    static constexpr const char* TypeName = "UIFastMask";
    static constexpr int UPDATECOUNT = 3;

    engine::ObjectPathRef<engine::ScrollRect> scrollrect;
    engine::ObjectPathRef<UILoopScrollRect> loopscrollrect;
    int NeedUpdateCount = UPDATECOUNT;
    float UpdateCD = 0.04f;
    float fPassedTime = 0;

    void SetNeedUpdate() { NeedUpdateCount = UPDATECOUNT; }

    void PerformClipping() override;

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    void OnRectTransformDimensionsChange() override { SetNeedUpdate(); }
    void OnBeforeTransformParentChanged() override { SetNeedUpdate(); }
    void OnTransformParentChanged() override { SetNeedUpdate(); }
    void OnCanvasGroupChanged() override { SetNeedUpdate(); }
    void OnCanvasHierarchyChanged() override { SetNeedUpdate(); }

private:
    void Unlisten();
    engine::Delegate<void(engine::Vector2)> m_Listener;
    engine::Ref<engine::ScrollRect> m_Scroll;
    engine::Ref<UILoopScrollRect> m_Loop;
};
