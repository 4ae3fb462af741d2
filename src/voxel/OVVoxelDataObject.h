#pragma once
// The root of every voxel node class: a typed view over the node's record. Nodes never keep
// attributes in fields of their own; every property below reads and writes one entry of the
// record (see OVVoxelDefine::VoxelVarType). The record is shared: a node made from a component
// uses the component's record, so writes through the node change what the component holds.
//
// Kinds: int truncates the stored double toward zero and wraps to 32 bits, uint wraps to unsigned
// 32 bits (-1 reads 4294967295), both reading 0 for NaN, the infinities and values beyond int64
// (OVNumberConvert); float narrows; bool is true exactly for 1.0. Writing stores a double (bools
// 1.0 or 0.0); a zero or empty value written to an absent entry adds nothing.
//
// A node without a record (the default constructor) reads 0 and "" everywhere and ignores writes.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "voxel/OVSerialData.h"
#include "voxel/OVVoxelDefine.h"

class OVVoxelDataObject {
public:
    OVVoxelDataObject() = default;
    explicit OVVoxelDataObject(std::shared_ptr<OVSerialData> data) : serialData(std::move(data)) {}
    virtual ~OVVoxelDataObject() = default;

    std::shared_ptr<OVSerialData> serialData;

    // Takes data as the node's record.
    virtual void Deserialize(const std::shared_ptr<OVSerialData>& data) { serialData = data; }

    // The class type, serialData.classType itself.
    std::int32_t VoxelType() const { return serialData ? serialData->classType : 0; }
    void SetVoxelType(std::int32_t type) {
        if (serialData) serialData->classType = type;
    }

#define OV_VOXEL_FLOAT(Name, Var)                               \
    float Name() const { return GetFloat(OVVoxelDefine::Var); } \
    void Set##Name(float v) { SetNumber(OVVoxelDefine::Var, static_cast<double>(v)); }
#define OV_VOXEL_INT(Name, Var)                                      \
    std::int32_t Name() const { return GetInt(OVVoxelDefine::Var); } \
    void Set##Name(std::int32_t v) { SetNumber(OVVoxelDefine::Var, static_cast<double>(v)); }
#define OV_VOXEL_UINT(Name, Var)                                       \
    std::uint32_t Name() const { return GetUInt(OVVoxelDefine::Var); } \
    void Set##Name(std::uint32_t v) { SetNumber(OVVoxelDefine::Var, static_cast<double>(v)); }
#define OV_VOXEL_BOOL(Name, Var)                              \
    bool Name() const { return GetBool(OVVoxelDefine::Var); } \
    void Set##Name(bool v) { SetNumber(OVVoxelDefine::Var, v ? 1.0 : 0.0); }
#define OV_VOXEL_TEXT(Name, Var)                                     \
    std::string Name() const { return GetText(OVVoxelDefine::Var); } \
    void Set##Name(const std::string& v) { SetText(OVVoxelDefine::Var, v); }

    OV_VOXEL_FLOAT(LocalPosX, LOCAL_POS_X)
    OV_VOXEL_FLOAT(LocalPosY, LOCAL_POS_Y)
    OV_VOXEL_FLOAT(LocalPosHeight, LOCAL_HEIGHT)
    OV_VOXEL_INT(WorldX, WORLD_POS_X)
    OV_VOXEL_INT(WorldY, WORLD_POS_Y)
    OV_VOXEL_FLOAT(GroundHeight, GROUND_HEIGHT)
    OV_VOXEL_INT(SizeX, SIZE_X)
    OV_VOXEL_INT(SizeY, SIZE_Y)
    OV_VOXEL_INT(SizeHeight, SIZE_HEIGHT)
    OV_VOXEL_INT(FaceDirection, FACE_DIRECTION)
    OV_VOXEL_BOOL(DefaultDeactive, DEFAULT_DEACTIVE)
    OV_VOXEL_INT(FloorHeight, FLOOR_HEIGHT)
    OV_VOXEL_INT(DesignType, DESIGN_TYPE)
    OV_VOXEL_INT(DesignID, DESIGN_ID)
    OV_VOXEL_INT(AnimationEnter, ANIMATION_ENTER)
    OV_VOXEL_INT(AnimationLeave, ANIMATION_LEAVE)
    OV_VOXEL_TEXT(AnimationEnterConfig, ANIMATION_ENTER_CONFIG)
    OV_VOXEL_TEXT(AnimationLeaveConfig, ANIMATION_LEAVE_CONFIG)
    OV_VOXEL_BOOL(DefaultLeave, DEFAULT_LEAVE)
    OV_VOXEL_BOOL(ViewAutoWork, VIEW_AUTO_WORK)
    OV_VOXEL_TEXT(PrefabName, PREFAB_NAME)
    OV_VOXEL_FLOAT(AnimationEnterDelay, ANIMATION_ENTER_DELAY)
    OV_VOXEL_FLOAT(AnimationLeaveDelay, ANIMATION_LEAVE_DELAY)
    OV_VOXEL_FLOAT(ViewAutoEnterDist, VIEW_AUTO_ENTER_DIST)
    OV_VOXEL_FLOAT(ViewAutoLeaveDist, VIEW_AUTO_LEAVE_DIST)
    OV_VOXEL_BOOL(ChannelDefOpen, CHANNEL_DEF_OPEN)
    OV_VOXEL_INT(ChannelFunction, CHANNEL_FUNCTION)
    OV_VOXEL_BOOL(CarrierDefOpen, CARRIER_DEF_OPEN)
    OV_VOXEL_TEXT(CarrierSchedule, CARRIER_SCHEDULE)
    OV_VOXEL_UINT(EditID, EDIT_ID)
    OV_VOXEL_INT(EffectIDEnter, EFFECTID_ENTER)
    OV_VOXEL_INT(EffectIDLeave, EFFECTID_LEAVE)
    OV_VOXEL_INT(EffectIDMaterial, EFFECTID_MATERIAL)
    OV_VOXEL_BOOL(ChannelIsBridge, CHANNEL_ISBRIDGE)
    OV_VOXEL_TEXT(ChannelOpenAnim, CHANNEL_OPEN_ANIM)
    OV_VOXEL_TEXT(ChannelCloseAnim, CHANNEL_CLOSE_ANIM)
    OV_VOXEL_BOOL(SetRenderWithChildren, SETRENDER_WITH_CHILDREN)
    OV_VOXEL_BOOL(BlockFaceWork, BLOCK_FACE_WORK)
    OV_VOXEL_BOOL(CarrierXZMove, CARRIER_XZMOVE)
    OV_VOXEL_BOOL(IsDangerousArea, DANGEROUS_AREA)

#undef OV_VOXEL_FLOAT
#undef OV_VOXEL_INT
#undef OV_VOXEL_UINT
#undef OV_VOXEL_BOOL
#undef OV_VOXEL_TEXT

    // Replaces serialData by its compacted copy.
    void OptimizeData();
    // The compacted copy; the node is left as it is.
    std::shared_ptr<OVSerialData> GenSerialData() const;
    // The copy that keeps only the attributes of the record's class, zeros and empty texts left
    // out, texts first; the entries are shared with oldData.
    static std::shared_ptr<OVSerialData> GenOptimizeData(const std::shared_ptr<OVSerialData>& oldData);
    // Appends the entries of oldData whose type is in matchVars, texts then numbers, stored order.
    static void GetMatchVars(std::vector<std::shared_ptr<OVSerialNumberData>>& numberData,
                             std::vector<std::shared_ptr<OVSerialStringData>>& stringData,
                             const std::vector<std::int32_t>& matchVars, const std::shared_ptr<OVSerialData>& oldData);
    static bool MatchVars(std::int32_t varType, const std::vector<std::int32_t>& vars);

protected:
    double GetNumber(std::int32_t varType) const { return serialData ? serialData->GetNumberValue(varType) : 0.0; }
    void SetNumber(std::int32_t varType, double value) {
        if (serialData) serialData->SetNumberValue(varType, value);
    }
    std::int32_t GetInt(std::int32_t varType) const;
    std::uint32_t GetUInt(std::int32_t varType) const;
    float GetFloat(std::int32_t varType) const { return static_cast<float>(GetNumber(varType)); }
    bool GetBool(std::int32_t varType) const { return GetNumber(varType) == 1.0; }
    std::string GetText(std::int32_t varType) const {
        return serialData ? serialData->GetStringValue(varType) : std::string();
    }
    void SetText(std::int32_t varType, const std::string& value) {
        if (serialData) serialData->SetStringValue(varType, value);
    }
};
