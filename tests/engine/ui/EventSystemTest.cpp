// Pointer events through raycasts, and direct dispatch of every event kind.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectMask2D.h"
#include "tests/engine/ui/UiFixture.h"

using namespace engine;

namespace {

// Checks which objects pointer, navigation and direct events reach, and in what order. EventLog,
// attached to the objects under test, turns its callbacks into strings in the one static list
// returned here; a test acts through es or ExecuteEvents, then calls Take to compare and empty
// that list. The list outlives each test, so SetUp clears it. Hover and selection carry over from
// one action to the next within a test, so the expected strings depend on the actions before them.
std::vector<std::string>& Events() {
    static std::vector<std::string> s;
    return s;
}

// Writes every event it receives as "<object>.<kind>".
class EventLog : public Behaviour,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IDragHandler,
                 public IDropHandler,
                 public IScrollHandler,
                 public IUpdateSelectedHandler,
                 public ISelectHandler,
                 public IDeselectHandler,
                 public IMoveHandler,
                 public IInitializePotentialDragHandler,
                 public IBeginDragHandler,
                 public IEndDragHandler,
                 public ISubmitHandler,
                 public ICancelHandler {
public:
    void OnPointerEnter(PointerEventData&) override { Note("PointerEnter"); }
    void OnPointerExit(PointerEventData&) override { Note("PointerExit"); }
    void OnPointerDown(PointerEventData&) override { Note("PointerDown"); }
    void OnPointerUp(PointerEventData&) override { Note("PointerUp"); }
    // The count is part of the text, so a double click (PointerClick2) differs from two single
    // ones.
    void OnPointerClick(PointerEventData& e) override { Note("PointerClick" + std::to_string(e.clickCount)); }
    // The cast drops the fraction, which keeps the expected strings free of float formatting.
    void OnDrag(PointerEventData& e) override { Note("Drag(" + std::to_string(static_cast<int>(e.delta.x)) + ")"); }
    void OnDrop(PointerEventData&) override { Note("Drop"); }
    void OnScroll(PointerEventData& e) override {
        Note("Scroll(" + std::to_string(static_cast<int>(e.scrollDelta.y)) + ")");
    }
    void OnUpdateSelected(BaseEventData&) override { Note("UpdateSelected"); }
    void OnSelect(BaseEventData&) override { Note("Select"); }
    void OnDeselect(BaseEventData&) override { Note("Deselect"); }
    void OnMove(AxisEventData& e) override { Note("Move" + std::to_string(static_cast<int>(e.moveDir))); }
    void OnInitializePotentialDrag(PointerEventData&) override { Note("InitializePotentialDrag"); }
    void OnBeginDrag(PointerEventData&) override { Note("BeginDrag"); }
    void OnEndDrag(PointerEventData&) override { Note("EndDrag"); }
    void OnSubmit(BaseEventData&) override { Note("Submit"); }
    void OnCancel(BaseEventData&) override { Note("Cancel"); }

private:
    // The object's name comes first so that one list can show the order of events across several
    // objects.
    void Note(const std::string& what) { Events().push_back(GetGameObject()->GetName() + "." + what); }
};

class Events_ : public uitest::UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Events().clear();
        canvas = MakeCanvas();
        es = EventSystem::current();
    }
    // A moved-from vector has no promised contents, so the explicit clear is what guarantees that
    // the next check starts empty.
    static std::vector<std::string> Take() {
        auto out = std::move(Events());
        Events().clear();
        return out;
    }
    GameObject* canvas = nullptr;
    EventSystem* es = nullptr;
};

using Strings = std::vector<std::string>;

TEST_F(Events_, EveryKindReachesItsHandlerByDirectDispatch) {
    GameObject* target = GameObject::Create("t", canvas);
    target->AddComponent<EventLog>();
    // Indexed by the numeric value of EventTriggerType, so a new kind needs its string at the
    // matching position. The 0s and Move4 are what the logged fields hold when Send supplies the
    // event data itself.
    const char* expected[] = {"PointerEnter",
                              "PointerExit",
                              "PointerDown",
                              "PointerUp",
                              "PointerClick0",
                              "Drag(0)",
                              "Drop",
                              "Scroll(0)",
                              "UpdateSelected",
                              "Select",
                              "Deselect",
                              "Move4",
                              "InitializePotentialDrag",
                              "BeginDrag",
                              "EndDrag",
                              "Submit",
                              "Cancel"};
    for (int id = 0; id < kEventTriggerTypeCount; ++id) {
        SCOPED_TRACE(EventTriggerTypeName(static_cast<EventTriggerType>(id)));
        EXPECT_TRUE(ExecuteEvents::Send(target, static_cast<EventTriggerType>(id)));
        // Taking the log in each pass means exactly one event per kind: id 4 must give
        // "t.PointerClick0" and nothing else.
        EXPECT_EQ(Take(), Strings{std::string("t.") + expected[id]});
    }
    EXPECT_STREQ(EventTriggerTypeName(EventTriggerType::InitializePotentialDrag), "InitializePotentialDrag");
    EXPECT_EQ(static_cast<int>(EventTriggerType::Cancel), 16);

    // Disabled handlers, and objects without one, get nothing; wrong event data is refused.
    GameObject* plain = GameObject::Create("plain", canvas);
    EXPECT_FALSE(ExecuteEvents::Send(plain, EventTriggerType::PointerClick));
    target->GetComponent<EventLog>()->SetEnabled(false);
    EXPECT_FALSE(ExecuteEvents::Send(target, EventTriggerType::PointerClick));
    target->GetComponent<EventLog>()->SetEnabled(true);
    // The handler is enabled again here, so only the type of the data can cause the refusal: a
    // click needs PointerEventData. This is also the one case that reports an error; the two
    // failed sends above add none.
    BaseEventData base;
    EXPECT_FALSE(ExecuteEvents::Execute(target, base, EventTriggerType::PointerClick));
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Take().empty());
}

TEST_F(Events_, HierarchyDispatchFindsTheNearestHandlerAbove) {
    GameObject* parent = GameObject::Create("parent", canvas);
    parent->AddComponent<EventLog>();
    GameObject* child = GameObject::Create("child", parent);
    PointerEventData d = PointerEventData::At({});
    // The result is the object that handled the event, not the one where the search began.
    EXPECT_EQ(ExecuteEvents::ExecuteHierarchy(child, d, EventTriggerType::PointerDown), parent);
    EXPECT_EQ(Take(), Strings{"parent.PointerDown"});
    EXPECT_EQ(ExecuteEvents::GetEventHandler(child, EventTriggerType::Submit), parent);
}

TEST_F(Events_, ClickOnAButtonThroughThePointer) {
    Image* image = MakeImage(canvas, "ok", 0, 0, 100, 40);  // screen x 590..690, y 340..380
    auto* button = image->GetGameObject()->AddComponent<Button>();
    int clicks = 0;
    button->onClick += Delegate<void()>([&] { ++clicks; });
    image->GetGameObject()->AddComponent<EventLog>();
    // One Click moves the pointer, presses and releases, hence the enter event first. Selection
    // comes before PointerDown.
    EXPECT_TRUE(es->Click({640, 360}));
    EXPECT_EQ(clicks, 1);
    // The log also handles drags, so the press announces a potential drag.
    EXPECT_EQ(Take(), (Strings{"ok.PointerEnter", "ok.Select", "ok.PointerDown", "ok.InitializePotentialDrag",
                               "ok.PointerUp", "ok.PointerClick1"}));
    EXPECT_EQ(es->currentSelectedGameObject(), image->GetGameObject());
    EXPECT_TRUE(es->IsPointerOverGameObject());

    // A second click soon after counts as a double click; a miss deselects and exits.
    es->Click({640, 360});
    EXPECT_EQ(clicks, 2);
    // Take also empties the log here, so the check after the miss sees only what the miss caused.
    EXPECT_EQ(Take().back(), "ok.PointerClick2");
    es->Click({10, 10});
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(Take(), (Strings{"ok.PointerExit", "ok.Deselect"}));

    // Not interactable (itself, or through a canvas group): no click.
    button->SetInteractable(false);
    // The count is checked once after both refused clicks: it must still be 2.
    es->Click({640, 360});
    // Restored first, so that the canvas group alone can be what stops the next click.
    button->SetInteractable(true);
    auto* group = canvas->AddComponent<CanvasGroup>();
    group->interactable = false;
    es->Click({640, 360});
    EXPECT_EQ(clicks, 2);
    group->interactable = true;
    // With both flags back the same click works again, which ties the refusals to the flags.
    es->Click({640, 360});
    EXPECT_EQ(clicks, 3);
}

TEST_F(Events_, TopmostGraphicTakesTheHitAndFiltersLetItThrough) {
    // Both images are centred on (640, 360): back covers x 540..740 and front x 615..665. Front is
    // the later sibling and so lies on top.
    Image* back = MakeImage(canvas, "back", 0, 0, 200, 200);
    back->GetGameObject()->AddComponent<EventLog>();
    Image* front = MakeImage(canvas, "front", 0, 0, 50, 50);
    front->GetGameObject()->AddComponent<EventLog>();
    es->PointerDown({640, 360});
    // The object below gets nothing, not even an enter. There is no Select as in the button test,
    // since these images carry no Button.
    EXPECT_EQ(Take(), (Strings{"front.PointerEnter", "front.PointerDown", "front.InitializePotentialDrag"}));
    es->PointerUp({640, 360});
    // Discards the events of the release so that the next comparison starts with the next click.
    Take();

    // Moving the front one first puts it behind.
    front->GetTransform()->SetAsFirstSibling();
    // The point is still inside both images, so only the sibling order decides. Hover passes from
    // front to back before the press, and the click counts as 1 although front was pressed just
    // before.
    es->Click({641, 360});
    EXPECT_EQ(Take(), (Strings{"front.PointerExit", "back.PointerEnter", "back.PointerDown",
                               "back.InitializePotentialDrag", "back.PointerUp", "back.PointerClick1"}));
    front->GetTransform()->SetAsLastSibling();

    // Not a raycast target, or under a group that lets raycasts through: the hit goes below.
    front->raycastTarget = false;
    es->PointerDown({640, 360});
    es->PointerUp({640, 360});
    // The pointer already hovers over back, so a press that still lands there brings no enter or
    // exit: PointerDown comes first.
    EXPECT_EQ(Take().front(), "back.PointerDown");
    // Made a target again, so that only the group's blocksRaycasts can let the next hit through.
    front->raycastTarget = true;
    front->GetGameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    es->PointerDown({640, 360});
    es->PointerUp({640, 360});
    EXPECT_EQ(Take().front(), "back.PointerDown");
}

TEST_F(Events_, MasksRefuseHitsOutsideThem) {
    RectTransform* view = MakeRect(canvas, "view", 0, 0, 100, 100);  // x 590..690
    view->GetGameObject()->AddComponent<RectMask2D>();
    Image* item = MakeImage(view->GetGameObject(), "item", 100, 0, 150, 50);  // x 665..815
    item->GetGameObject()->AddComponent<EventLog>();
    es->Click({680, 360});  // inside both
    // Index 0 is the enter event, so the press is at index 1.
    EXPECT_EQ(Take().at(1), "item.PointerDown");
    es->Click({700, 360});  // inside the item only
    // x 700 lies in the item (665..815) but past the view's right edge at 690, so the item loses
    // the pointer and gets no press.
    EXPECT_EQ(Take(), Strings{"item.PointerExit"});

    // A stencil mask clips by its graphic; without an active graphic it clips nothing.
    view->GetGameObject()->GetComponent<RectMask2D>()->SetEnabled(false);
    auto* mask = view->GetGameObject()->AddComponent<Mask>();
    EXPECT_FALSE(mask->MaskEnabled());
    es->Click({700, 360});
    EXPECT_EQ(Take().at(1), "item.PointerDown");
    auto* maskImage = view->GetGameObject()->AddComponent<Image>();
    // The mask's own image cannot take the hit now, yet it still defines the clipping area.
    maskImage->raycastTarget = false;
    EXPECT_TRUE(mask->MaskEnabled());
    es->Click({710, 360});
    EXPECT_EQ(Take(), Strings{"item.PointerExit"});
}

TEST_F(Events_, DraggingSendsDragEventsAndNoClick) {
    // The gap between the images, x 490..790, gives the drag a stretch over neither of them.
    Image* source = MakeImage(canvas, "source", -200, 0, 100, 100);  // x 390..490
    source->GetGameObject()->AddComponent<EventLog>();
    Image* target = MakeImage(canvas, "target", 200, 0, 100, 100);  // x 790..890
    target->GetGameObject()->AddComponent<EventLog>();
    es->PointerDown({440, 360});
    es->PointerMove({445, 360});  // within the 10 pixel threshold
    es->PointerMove({600, 360});
    es->PointerMove({840, 360});
    es->PointerUp({840, 360});
    // The 5 pixel move leaves no event. Each Drag carries the step since the previous move, not
    // since the press: 600 - 445 = 155, then 840 - 600 = 240. The release goes to the pressed
    // object although the pointer is over target, and Drop comes before EndDrag.
    EXPECT_EQ(Take(), (Strings{"source.PointerEnter", "source.PointerDown", "source.InitializePotentialDrag",
                               "source.PointerExit", "source.BeginDrag", "source.Drag(155)", "target.PointerEnter",
                               "source.Drag(240)", "source.PointerUp", "target.Drop", "source.EndDrag"}));
    EXPECT_EQ(es->GetPointerData(0)->pointerDrag, nullptr);
}

TEST_F(Events_, ScrollSelectionAndAStoppedEventSystem) {
    Image* image = MakeImage(canvas, "list", 0, 0, 100, 100);
    image->GetGameObject()->AddComponent<EventLog>();
    // Scrolling also places the pointer, so the enter event precedes the scroll.
    es->Scroll({640, 360}, {0, -3});
    EXPECT_EQ(Take(), (Strings{"list.PointerEnter", "list.Scroll(-3)"}));

    es->SetSelectedGameObject(image->GetGameObject());
    // UpdateSelected comes from the frame step, between the selection and the explicit navigation
    // calls.
    Step();
    es->Submit();
    es->Move({-1, 0});
    es->Cancel();
    EXPECT_EQ(Take(), (Strings{"list.Select", "list.UpdateSelected", "list.Submit", "list.Move0", "list.Cancel"}));
    es->sendNavigationEvents = false;
    EXPECT_FALSE(es->Move({0, 1}));

    // The pointer es stays usable after this, while current() no longer returns it.
    es->SetEnabled(false);
    EXPECT_EQ(EventSystem::current(), nullptr);
    EXPECT_FALSE(es->Click({640, 360}));
    Step();
    // Covers the blocked move, the click and the step: a stopped system sends no UpdateSelected
    // either.
    EXPECT_TRUE(Take().empty());
}

}  // namespace
