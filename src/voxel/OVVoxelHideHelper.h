#pragma once
// The parts of a roof object (design type HIDEBYACTOR) that fade out while the main actor stands
// inside the object's footprint: the roof itself, upper walls. Only the renderers under these
// transforms fade; an object without the component (or with an empty list) fades nothing but
// its own renderer. Travels in bundles as "OVVoxelHideHelper" with the field "HideNodes" (a list
// of object references).

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/ui/ObjectPath.h"

class OVVoxelHideHelper : public engine::Behaviour {
public:
    std::vector<engine::ObjectPathRef<engine::Transform>> HideNodes;
};

// Registers "OVVoxelHideHelper" with the component registry; calling it again does no harm.
void RegisterVoxelHideHelperType();
