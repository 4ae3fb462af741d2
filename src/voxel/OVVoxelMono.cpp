#include "voxel/OVVoxelMono.h"

#include "engine/navigation/NavMeshObstacle.h"
#include "engine/ui/FieldJson.h"
#include "voxel/OVDragManor.h"
#include "voxel/OVVoxelAnimationMono.h"
#include "voxel/OVVoxelCarrier.h"
#include "voxel/OVVoxelCheck.h"
#include "voxel/OVVoxelHideHelper.h"

namespace {

const bool s_registered = (RegisterVoxelComponentTypes(), true);

bool ReadSerialData(const nlohmann::json& j, std::shared_ptr<OVSerialData>& out) {
    // A new record each time, so that two components read from one tree never share one.
    auto data = std::make_shared<OVSerialData>();
    OVSerialData::ReadJson(j, *data);
    out = std::move(data);
    return true;
}

nlohmann::json WriteSerialData(const std::shared_ptr<OVSerialData>& data) {
    return data ? data->ToJson() : OVSerialData().ToJson();
}

}  // namespace

void RegisterVoxelComponentTypes() {
    using engine::fieldjson::FieldTable;
    // Placed objects carry obstacles and links; their types must be known wherever voxel nodes load.
    engine::RegisterNavigationComponentTypes();
    FieldTable<OVVoxelMono>()
        .Enabled()
        .RecordMember("serialData", &OVVoxelMono::serialData, ReadSerialData, WriteSerialData)
        .Register("OVVoxelMono");
    FieldTable<OVVoxelAnimationMono>()
        .Enabled()
        .Member("checkAnimationName", &OVVoxelAnimationMono::checkAnimationName)
        .Register("OVVoxelAnimationMono");
    FieldTable<OVVoxelCheck>()
        .Enabled()
        .Member("m_CheckType", &OVVoxelCheck::m_CheckType)
        .Member("m_CheckPurpose", &OVVoxelCheck::m_CheckPurpose)
        .Register("OVVoxelCheck");
    RegisterDragManorType();
    // A carrier's template may bring its carrier; roofs name the parts they fade.
    FieldTable<OVVoxelCarrier>().Enabled().Register("OVVoxelCarrier");
    RegisterVoxelHideHelperType();
}
