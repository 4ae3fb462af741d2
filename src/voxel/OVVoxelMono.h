#pragma once
// The component every authored voxel node carries: its record (OVSerialData). Finding a node
// means finding an OVSerializableMono on a scene object. The record travels in bundles as the
// field "serialData" (docs/bundle-format.md), and a copy made by Instantiate gets a record of its
// own with the same content.

#include <memory>

#include "engine/scene/Component.h"
#include "voxel/OVSerialData.h"

class OVSerializableMono : public engine::Behaviour {
public:
    OVSerializableMono() : serialData(std::make_shared<OVSerialData>()) {}

    // Never null: a field reader given nothing keeps the empty record.
    std::shared_ptr<OVSerialData> serialData;

    // Hooks for subclasses; this class does nothing with them and none overrides them.
    virtual void Deserialize(const std::shared_ptr<OVSerialData>& data) { (void)data; }
    virtual void Serialize(const std::shared_ptr<OVSerialData>& data) { (void)data; }
};

class OVVoxelMono : public OVSerializableMono {};

// Registers "OVVoxelMono" (and "OVVoxelAnimationMono", "OVVoxelCheck", "OVVoxelCarrier",
// "OVVoxelHideHelper") with the component registry; calling it again does no harm.
void RegisterVoxelComponentTypes();
