#pragma once
// A chunk of a floor: the placed objects below it, the floor's point queries over them, an index
// of its objects per design type, whether any of them moves (dynamic) or enters and leaves by
// the main actor's distance (view-auto), their per-frame update, enter, leave and material
// orders, and the import of object records whose templates load from "voxel/<name>.bundle".
//
// Gathering makes new node objects every time and releases the ones it drops; callers that kept
// nodes of an earlier gathering hold released wrappers. The design index is left as it is by a
// removal, so a removed object may still be answered from it (its scene object is gone, and
// acting on it does nothing).

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "voxel/OVVoxelObject.h"

// One chunk's record inside a floor data file.
struct OVVoxelChunkData {
    std::string chunkName;
    std::shared_ptr<OVSerialData> chunkData;
    std::vector<std::shared_ptr<OVSerialData>> objectDatas;
};

class OVVoxelChunk : public OVVoxelBase {
public:
    static constexpr std::int32_t ClassType = OVVoxelDefine::CHUNK;
    using ObjectList = std::vector<std::shared_ptr<OVVoxelObject>>;

    ObjectList m_objects;
    bool HadDynamicVoxel = false;
    bool HadViewAuto = false;
    std::optional<std::map<std::int32_t, std::shared_ptr<ObjectList>>> m_dicDesginVoxel;
    std::vector<std::shared_ptr<OVSerialData>> m_loadingDatas;

    std::int32_t GetClassType() const override { return ClassType; }
    void InitVoxel() override;
    void OnAdjustSelf() override;
    void Update() override;
    void Release() override;

    void GenObjects();
    bool CheckHadDynamicVoxel();
    bool CheckHadViewAuto();
    void GenDesignDic();

    std::shared_ptr<OVVoxelObject> GetObject(float x, float y) const;
    void GetObjects(float x, float y, ObjectList& rList) const;
    std::shared_ptr<OVVoxelObject> GetDynamicVoxel(float x, float y) const;
    ObjectList GetDynamicVoxels(float x, float y) const;
    // With the index: the index's own list, or null for a type without one; without the index:
    // a new list of the objects of that type.
    std::shared_ptr<ObjectList> GetObjectsByDesignType(std::int32_t designType) const;
    std::shared_ptr<OVVoxelObject> GetObjectByDesignType(float x, float y, std::int32_t designType) const;
    std::shared_ptr<OVVoxelObject> GetDynamicVoxelWithDesignType(float x, float y, std::int32_t designType) const;
    std::shared_ptr<OVVoxelObject> GetVoxelByDesignID(std::int32_t designID) const;
    std::shared_ptr<OVVoxelObject> GetVoxelByEditID(std::uint32_t editID) const;
    void RemoveVoxelByEditID(std::uint32_t editID);

    // The view-auto pass for the main actor at world (posX, z = posY); margins in world units.
    void SetViewAuto(float posX, float posY);

    void ChildrenDoEnter(bool play, bool effect);
    void ChildrenDoLeave(bool play, bool effect);
    void ChildrenChangeMaterial(const std::string& name, bool delay, bool effect);

    void ImportObject(const std::shared_ptr<OVSerialData>& sData);
    void OnLoadObject(const AssetObject& obj, const std::string& name, AssetType assetType);

    // Declared hooks that do nothing.
    void LoadObjectByTag(const std::string&) {}
    void UnloadObjectByTag(const std::string&) {}
    void CallObjectEnterByTag(const std::string&) {}
    void CallObjectLeaveByTag(const std::string&) {}

    // Authoring operations.
    void AdjustByWorldPos();
    void AdjustChildrenWorld();
    void AdjustChildrenWorldPos();
    void RefreshChunk();
};
