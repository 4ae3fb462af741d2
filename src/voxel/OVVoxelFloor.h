#pragma once
// A floor node: the chunks made from the floor's scene object, those of them that hold moving
// objects, the edit areas and farmland plot effects, and the lookups over the chunks' objects. It
// answers the floor map's chunk questions (channel objects and the cells of moving objects), so
// the map's queries see the chunks of the floor it belongs to.
//
// Chunks are searched in scene order; the first hit answers. Gathering the chunks again releases
// the wrappers of the earlier gathering. Every initialisation (each change to the floor) gathers
// them anew and hides the edit areas and plot effects again.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/scene/GameObject.h"
#include "voxel/OVVoxelBase.h"
#include "voxel/OVVoxelChunk.h"
#include "voxel/OVVoxelFloorMap.h"

class OVVoxelFloor : public OVVoxelBase, public OVVoxelFloorMap::Objects {
public:
    static constexpr std::int32_t ClassType = OVVoxelDefine::FLOOR;
    // The farmland plots looked for under a floor, numbered from 1.
    static constexpr std::int32_t MaxFarmlandCount = 12;
    static constexpr const char* FarmlandEffectPath = "chunk_static/qe_scence_lieda_model/farmland_{0}/group_effect";
    using ObjectList = OVVoxelChunk::ObjectList;

    std::vector<std::shared_ptr<OVVoxelChunk>> m_chunks;
    std::vector<std::shared_ptr<OVVoxelChunk>> m_dynamicChunks;
    std::vector<engine::Ref<engine::GameObject>> farmlandEffectList;
    // The edit areas (the children of "edit_area") by name, the world bounds of those with a
    // renderer, and the one shown last.
    std::map<std::string, engine::Ref<engine::GameObject>> editAreaObjDic;
    std::map<std::string, engine::Bounds> editAreaBoundsDic;
    std::string curEditAreaName;

    std::int32_t GetClassType() const override { return ClassType; }
    // The node initialisation, the chunks made anew and initialised, the dynamic ones listed, the
    // edit areas found and hidden.
    void InitVoxel() override;
    void Update() override;
    void Release() override;

    void GenObjects();
    void CheckDynamicChunk();
    // The children of "edit_area" entered by name (a repeated name is logged and hidden, the first
    // one stands), each hidden; then the farmland plot effects. Without "edit_area" neither.
    void InitEditArea();
    // Shows or hides a known area; showing makes it the current one, hiding (of any area) leaves
    // none current.
    void SetEditAreaActive(const std::string& name, bool active);
    void ShowEditArea(const std::string& name) { SetEditAreaActive(name, true); }
    void HideEditArea(const std::string& name) { SetEditAreaActive(name, false); }
    // The farmland plot effects under the floor's object, each hidden.
    void InitFarmlandEffectObj();
    // index counts the effects found, from 1; out of range does nothing.
    void SetFarmlandEffectActive(std::int32_t index, bool active);

    // ---- lookups (x, y: world x and z) ----
    std::shared_ptr<OVVoxelBase> GetVoxelByDesignID(std::int32_t designID) const;
    std::shared_ptr<OVVoxelBase> GetVoxelByEditID(std::uint32_t editID) const;
    std::shared_ptr<OVVoxelObject> GetVoxelByPos(float x, float y) const;
    void GetVoxelsByPos(float x, float y, ObjectList& rList) const;
    // The first object of the design type whose footprint holds the point; the floor map's
    // query adds the ladder cell's rule.
    std::shared_ptr<OVVoxelObject> GetVoxelByDesignType(float x, float y, std::int32_t designType) const override;
    void GetVoxelsByDesginType(std::int32_t designType, ObjectList& rList) const;
    std::shared_ptr<OVVoxelObject> GetDynamicVoxel(float x, float y) const;
    std::shared_ptr<OVVoxelObject> GetDynamicVoxelWithDesignType(float x, float y, std::int32_t designType) const;
    std::shared_ptr<OVVoxelChunk> GetChunkByName(const std::string& chunkName) const;

    // A chunk bearing the edit id goes whole (its object destroyed) and the walk stops; else each
    // chunk removes its own objects of that id.
    void RemoveVoxelByEditID(std::uint32_t editID);
    void SetViewAuto(float posX, float posY);
    // Chunks gathered again and snapped; the floor's size becomes what its chunks span.
    void AdjustChunk();

    // ---- chunks from data assets ----
    // "voxel/{0}.bundle": a text asset holding a chunk record; its chunk joins the floor.
    void LoadChunkFile(const std::string& name);
    // A scene object named after the chunk under the floor, a chunk node from its record
    // initialised and snapped, its placed objects imported. False, with "ImportChunkData " and
    // the name reported, when the record makes no chunk.
    bool ImportChunkData(const OVVoxelChunkData& data);

    // ---- what the floor map asks of the chunks ----
    std::optional<std::int32_t> GetChannelDesignID(float x, float z) const override;
    std::int32_t GetChannelFunction(float x, float z) const override;
    void GetDynamicFootprints(std::vector<OVVoxelFloorMap::Footprint>& out) const override;
    // The MOVEABLE object of that design id lifted (its scene object deactivated) or put back
    // (activated, then moved to the whole-number point (x, z)); false without such an object.
    bool RaiseMoveable(std::int32_t designId) const override;
    bool PutDownMoveable(std::int32_t designId, std::int32_t x, std::int32_t z) const override;
    // The placed object of that design id and type, or none.
    std::shared_ptr<OVVoxelObject> GetObjectOfDesign(std::int32_t designId, std::int32_t designType) const;
};
