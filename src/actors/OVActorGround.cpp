// Standing on the ground: heights, falls, jumps asked for, carriers, channels and agents.

#include "actors/OVActor.h"

// The jump requests queue Jump events once the jump state's own work lands; until then a
// request changes nothing.
void OVActor::JumpDrop() {}
void OVActor::Jump() {}
void OVActor::NetJump(std::int32_t jumpType) {
    if (jumpType == 0) JumpDrop();
}
