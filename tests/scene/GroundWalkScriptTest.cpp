// The straight walks the scripts ask for ("CS_TryGetWalkablePos" and its two height-bound
// kin) on a loaded floor: a segment the line walk refuses (not finite, too long) is never a
// free way, whatever the floor holds, while an ordinary segment is walked cell by cell.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/FakeFloor.h"
#include "tests/support/ScriptTree.h"
#include "voxel/OVVoxelDefine.h"

namespace {

using ovtest::FakeFloor;
using ovtest::ScriptTree;

class GroundWalkScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        tree.WriteScript("ovgameclient.lua", "OVGameClient = { init = function() end }");
        ScriptTree::StartHost();
    }
    void TearDown() override { FakeFloor::Remove(); }
    // "ok,x,z" as the global answers the walk from (1, 1).
    static std::string Walk(const std::string& global, const std::string& dstX, const std::string& dstZ) {
        ScriptTree::Run("r = table.concat({tostring((" + global + "(1, 1, " + dstX + ", " + dstZ + "))), select(2, " +
                        global + "(1, 1, " + dstX + ", " + dstZ + "))}, ',')");
        return ScriptTree::Global("r");
    }

    ScriptTree tree;
};

TEST_F(GroundWalkScriptTest, ARefusedSegmentIsNeverAFreeWay) {
    constexpr std::int32_t kWall = OVVoxelDefine::VOXEL_MASK_WALL | OVVoxelDefine::VOXEL_MASK_WALKABLE;
    struct Case {
        const char* floor;
        std::int32_t mask;
        const char* dstX;
        const char* dstZ;
        const char* answer;  // the first value; x and z are the destination unchanged
    } cases[] = {
        {"walls", kWall, "0/0", "1", "false"},
        {"walls", kWall, "3000", "1", "false"},  // over 4096 cells from the source
        {"walls", kWall, "2", "1", "false"},     // walked: the first cell is a wall
        {"walls", kWall, "math.huge", "1", "false"},
        {"open", 1, "0/0", "1", "false"},
        {"open", 1, "1", "-math.huge", "false"},
        {"open", 1, "3000", "1", "false"},
        {"open", 1, "2", "1", "true"},
    };
    for (const char* global : {"CS_TryGetWalkablePos", "CS_TryGetWalkableLine", "CS_TryGetWalkableLineSameHeight"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(global) + " on " + c.floor + " to (" + c.dstX + ", " + c.dstZ + ")");
            FakeFloor::Install(std::make_shared<FakeFloor>(16, 16, 0, c.mask));
            ScriptTree::Run(std::string("x, z = ") + c.dstX + ", " + c.dstZ);
            const std::string same = "," + ScriptTree::Global("x") + "," + ScriptTree::Global("z");
            EXPECT_EQ(Walk(global, c.dstX, c.dstZ), c.answer + same);
        }
    }
}

}  // namespace
