// The local player's own work: the stick, paths and following.

#include "actors/OVActorMain.h"

// The stick moves the player once its movement work lands; until then it asks for nothing.
void OVActorMain::MoveByJoystick(float, float) {}
void OVActorMain::StopJoystick() {}
