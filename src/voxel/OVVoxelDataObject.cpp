/*
 * Reads a record's numbers as integers and builds compact copies of records. GenOptimizeData picks
 * the attribute lists for the record's class, and GetMatchVars takes over the matching entries.
 * OptimizeData makes that copy the node's record, while GenSerialData only returns it.
 */
#include "voxel/OVVoxelDataObject.h"

#include <algorithm>

#include "script/OVNumberConvert.h"

std::int32_t OVVoxelDataObject::GetInt(std::int32_t varType) const {
    return OVNumberConvert::ToInt32(GetNumber(varType));
}

std::uint32_t OVVoxelDataObject::GetUInt(std::int32_t varType) const {
    return OVNumberConvert::ToUInt32(GetNumber(varType));
}

void OVVoxelDataObject::OptimizeData() { serialData = GenOptimizeData(serialData); }

std::shared_ptr<OVSerialData> OVVoxelDataObject::GenSerialData() const { return GenOptimizeData(serialData); }

bool OVVoxelDataObject::MatchVars(std::int32_t varType, const std::vector<std::int32_t>& vars) {
    return std::find(vars.begin(), vars.end(), varType) != vars.end();
}

void OVVoxelDataObject::GetMatchVars(std::vector<std::shared_ptr<OVSerialNumberData>>& numberData,
                                     std::vector<std::shared_ptr<OVSerialStringData>>& stringData,
                                     const std::vector<std::int32_t>& matchVars,
                                     const std::shared_ptr<OVSerialData>& oldData) {
    if (!oldData) return;
    // Empty texts and zeros are dropped because an absent entry stands for the same value; a NaN
    // differs from 0.0 and is kept.
    for (const auto& e : oldData->stringDatas)
        if (e && MatchVars(e->VarType, matchVars) && !e->VarValue.empty()) stringData.push_back(e);
    for (const auto& e : oldData->numberDatas)
        if (e && MatchVars(e->VarType, matchVars) && e->VarValue != 0.0) numberData.push_back(e);
}

std::shared_ptr<OVSerialData> OVVoxelDataObject::GenOptimizeData(const std::shared_ptr<OVSerialData>& oldData) {
    auto data = std::make_shared<OVSerialData>();
    // A null record still yields a new, empty one, so OptimizeData gives a node without a record
    // one it can write to.
    if (!oldData) return data;
    data->classType = oldData->classType;
    std::vector<const std::vector<std::int32_t>*> lists;
    switch (oldData->classType) {
        case OVVoxelDefine::CHUNK:
            lists.push_back(&OVVoxelDefine::VARS_CHUNK);
            break;
        case OVVoxelDefine::FLOOR:
            lists.push_back(&OVVoxelDefine::VARS_FLOOR);
            break;
        case OVVoxelDefine::TERRAIN:
            lists.push_back(&OVVoxelDefine::VARS_TERRAIN);
            break;
        default: {
            lists.push_back(&OVVoxelDefine::VARS_OBJECT);
            // Every other class counts as an object, and its design type decides what is kept
            // beyond the common list: 3 adds the channel attributes, 1 the carrier ones. A record
            // of type 3 thus loses carrier attributes that the common list lacks.
            const double design = oldData->GetNumberValue(OVVoxelDefine::DESIGN_TYPE);
            if (design == 3.0)
                lists.push_back(&OVVoxelDefine::VARS_DESIGN_CHANNEL);
            else if (design == 1.0)
                lists.push_back(&OVVoxelDefine::VARS_DESIGN_CARRIER);
            break;
        }
    }
    for (const auto* list : lists) GetMatchVars(data->numberDatas, data->stringDatas, *list, oldData);
    return data;
}
