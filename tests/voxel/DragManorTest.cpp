// Dragging a home piece with a finger: the drag component its model brings along takes the
// finger that goes down on it while editing, offers it as the selection, and moves it after the
// finger in whole-unit steps inside the shown edit area; it listens only while enabled.

#include "tests/voxel/VoxelEditFixture.h"
#include "voxel/OVDragManor.h"

namespace {

using engine::TouchPhase;
using ovtest::VoxelEditFixture;

class DragManorTest : public VoxelEditFixture {
protected:
    void SetUp() override {
        VoxelEditFixture::SetUp();
        LoadFloor();
        Run("CS_ShowEditArea('yard'); CS_SetEditMode(true)");
        stool = Place("stool", 3, 3);
        ASSERT_TRUE(PieceObject(stool));
        drag = PieceObject(stool)->GetComponent<OVDragManor>();
        ASSERT_TRUE(drag);
        ClearCalls();
    }
    void Finger(engine::Vector3 world, TouchPhase phase) {
        const engine::Vector3 s = Screen(world);
        engine::Input::SetTouch(0, phase, {s.x, s.y});
        Frame();
    }
    float X() const { return PieceObject(stool)->GetTransform()->position().x; }

    std::uint32_t stool = 0;
    OVDragManor* drag = nullptr;
};

TEST_F(DragManorTest, AFingerOnThePieceTakesItAndMovesItOnlyInWholeUnitSteps) {
    EXPECT_EQ(drag->LayerMask, ~(1 << 2));
    ASSERT_EQ(engine::Camera::main(), OVCameraManager::Instance().mainCamera());
    Finger({3, 1, 3}, TouchPhase::Began);
    EXPECT_EQ(Edit().CurEditObjectId(), stool);
    EXPECT_EQ(drag->draggingFinger, 0);
    EXPECT_TRUE(drag->m_vobj);
    ASSERT_FLOAT_EQ(X(), 3.0f);
    Finger({3.9f, 0.1f, 3}, TouchPhase::Moved);
    Frame();
    EXPECT_FLOAT_EQ(X(), 3.0f);
    Finger({4.1f, 0.1f, 3}, TouchPhase::Moved);
    Frame();
    // Moved to 4.1 and snapped to its cell.
    EXPECT_FLOAT_EQ(X(), 4.0f);
    EXPECT_EQ(PosOf(stool), "8, 6, 0");
    // Beyond the area the target is clamped to its edge less 0.1.
    Finger({7.5f, 0.1f, 3}, TouchPhase::Moved);
    Frame();
    EXPECT_FLOAT_EQ(X(), 6.0f);
    EXPECT_EQ(PosOf(stool), "12, 6, 0");
    Finger({7.5f, 0.1f, 3}, TouchPhase::Ended);
    EXPECT_EQ(drag->draggingFinger, -1);
    EXPECT_FALSE(drag->m_vobj);
    // The lifted finger drags nothing.
    Finger({2.5f, 0.1f, 3}, TouchPhase::Began);
    Frame();
    EXPECT_FLOAT_EQ(X(), 6.0f);
}

TEST_F(DragManorTest, NoDragOutsideEditingOrWhenTheHomeRefusesThePiece) {
    struct Case {
        const char* name;
        const char* setup;
        bool selected;
    };
    const Case cases[] = {
        {"not editing", "CS_SetEditMode(false)", false},
        {"refused", "CS_SetEditMode(true); MANOR_CAN = false", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Run(c.setup);
        Finger({3, 1, 3}, TouchPhase::Began);
        EXPECT_EQ(Edit().CurEditObjectId() == stool, c.selected);
        EXPECT_FALSE(drag->m_vobj);
        Finger({4.6f, 0.1f, 3}, TouchPhase::Moved);
        Frame();
        EXPECT_FLOAT_EQ(X(), 3.0f);
        Finger({4.6f, 0.1f, 3}, TouchPhase::Ended);
    }
}

TEST_F(DragManorTest, ItListensOnlyWhileEnabled) {
    engine::FingerGestures& gestures = engine::FingerGestures::Instance();
    const std::size_t downs = gestures.onFingerDown.Count();
    const std::size_t ups = gestures.onFingerUp.Count();
    drag->SetEnabled(false);
    EXPECT_EQ(gestures.onFingerDown.Count(), downs - 1);
    EXPECT_EQ(gestures.onFingerUp.Count(), ups - 1);
    Finger({3, 1, 3}, TouchPhase::Began);
    EXPECT_EQ(Edit().CurEditObjectId(), 0u);
    Finger({3, 1, 3}, TouchPhase::Ended);
    drag->SetEnabled(true);
    EXPECT_EQ(gestures.onFingerDown.Count(), downs);
    // Removing the piece destroys its object and its component, which stops listening.
    Run("CS_RemoveEditObject(" + std::to_string(stool) + ")");
    Frame();
    EXPECT_EQ(gestures.onFingerDown.Count(), downs - 1);
    EXPECT_EQ(gestures.onFingerUp.Count(), ups - 1);
}

}  // namespace
