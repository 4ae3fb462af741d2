/*
 * Runs a floor as a list of chunk nodes gathered from its scene object, and answers lookups by
 * asking those chunks one after another. The moving-object queries walk m_dynamicChunks, a shorter
 * list derived from m_chunks; GenObjects empties it, so InitVoxel and AdjustChunk both call
 * CheckDynamicChunk afterwards. Edit areas and farmland effects are held as references to scene
 * objects and are switched by activating or deactivating them. Through the
 * OVVoxelFloorMap::Objects interface the same chunks serve the map's channel, footprint and
 * moveable queries.
 */
#include "voxel/OVVoxelFloor.h"

#include <algorithm>

#include "core/OVDefine.h"
#include "core/OVGame.h"
#include "core/OVLogManager.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Transform.h"
#include "resources/OVObjectNameManager.h"
#include "voxel/OVVoxelImportData.h"

// The order matters: chunks must be gathered before they can be initialised, and HadDynamicVoxel
// is read only after each chunk has been through its own InitVoxel.
void OVVoxelFloor::InitVoxel() {
    OVVoxelBase::InitVoxel();
    GenObjects();
    for (auto& chunk : m_chunks) chunk->InitVoxel();
    CheckDynamicChunk();
    InitEditArea();
}

void OVVoxelFloor::Update() {
    OVVoxelBase::Update();
    // By index: a chunk's update may run script code that changes nothing here, but an object
    // removal through a callback must not invalidate the walk.
    for (std::size_t i = 0; i < m_chunks.size(); ++i) {
        // The copied pointer keeps the chunk alive until its update returns, even if a callback
        // drops it from m_chunks.
        std::shared_ptr<OVVoxelChunk> chunk = m_chunks[i];
        chunk->Update();
    }
}

void OVVoxelFloor::Release() {
    for (auto& chunk : m_chunks) chunk->Release();
    m_chunks.clear();
    m_dynamicChunks.clear();
    OVVoxelBase::Release();
}

void OVVoxelFloor::GenObjects() {
    for (auto& chunk : m_chunks) chunk->Release();
    m_chunks = GetVoxelsInChildren<OVVoxelChunk>();
    // The entries point at chunks that were just released, so the list stays empty until
    // CheckDynamicChunk rebuilds it.
    m_dynamicChunks.clear();
}

// HadDynamicVoxel is sampled here, so a chunk whose flag changes later joins or leaves the list
// only at the next call. The order of m_chunks is kept.
void OVVoxelFloor::CheckDynamicChunk() {
    m_dynamicChunks.clear();
    for (const auto& chunk : m_chunks)
        if (chunk->HadDynamicVoxel) m_dynamicChunks.push_back(chunk);
}

void OVVoxelFloor::InitEditArea() {
    // Each visit starts with no area known or current.
    editAreaObjDic.clear();
    editAreaBoundsDic.clear();
    curEditAreaName.clear();
    engine::GameObject* go = gameObject.Get();
    engine::Transform* holder = go ? go->GetTransform()->Find(OVDefine::HomeEditAreaName) : nullptr;
    if (!holder) return;
    for (int i = 0; i < holder->childCount(); ++i) {
        engine::GameObject* area = holder->GetChild(i)->GetGameObject();
        const std::string& name = area->GetName();
        // The map holds one object per name, so a second child of the same name could not be
        // reached by SetEditAreaActive; it is hidden here and takes no part afterwards.
        if (editAreaObjDic.count(name)) {
            OVLogManager::Instance().LogError("the edit area " + name + " of the floor " + go->GetName() +
                                              " is repeated; the first one stands");
            area->SetActive(false);
            continue;
        }
        editAreaObjDic.emplace(name, engine::Ref<engine::GameObject>(area));
        // The bounds are taken before the area is hidden. An area without a renderer can still be
        // shown by name but has no entry in editAreaBoundsDic.
        if (const engine::Renderer* renderer = area->GetComponentInChildren<engine::Renderer>(true))
            editAreaBoundsDic[name] = renderer->bounds();
        area->SetActive(false);
    }
    InitFarmlandEffectObj();
}

// An empty or unknown name returns early and leaves curEditAreaName as it was. Showing one area
// does not hide another, so a caller that wants a single visible area has to hide the earlier one
// itself.
void OVVoxelFloor::SetEditAreaActive(const std::string& name, bool active) {
    if (name.empty()) return;
    const auto it = editAreaObjDic.find(name);
    if (it == editAreaObjDic.end()) return;
    if (engine::GameObject* area = it->second.Get()) area->SetActive(active);
    // Whatever area was current, none is after a hide.
    curEditAreaName = active ? name : std::string();
}

// Plots that are missing under the floor are skipped, not stored as gaps, so list positions can
// differ from plot numbers: with only farmland_1 and farmland_3 present, the list has two entries
// and the second is farmland_3.
void OVVoxelFloor::InitFarmlandEffectObj() {
    farmlandEffectList.clear();
    engine::GameObject* go = gameObject.Get();
    if (!go) return;
    const std::string path = FarmlandEffectPath;
    const std::size_t hole = path.find("{0}");
    for (std::int32_t n = 1; n <= MaxFarmlandCount; ++n) {
        // The three characters of "{0}" are replaced by the plot number, so n = 3 gives a path
        // containing "farmland_3". This relies on FarmlandEffectPath containing that marker.
        const std::string plot = path.substr(0, hole) + std::to_string(n) + path.substr(hole + 3);
        engine::Transform* effect = go->GetTransform()->Find(plot);
        if (!effect) continue;
        effect->GetGameObject()->SetActive(false);
        farmlandEffectList.emplace_back(effect->GetGameObject());
    }
}

void OVVoxelFloor::SetFarmlandEffectActive(std::int32_t index, bool active) {
    // The sign is tested first because the cast to an unsigned type would turn a negative index
    // into a huge one. Index 1 maps to element 0.
    if (index < 1 || static_cast<std::size_t>(index) > farmlandEffectList.size()) return;
    if (engine::GameObject* effect = farmlandEffectList[static_cast<std::size_t>(index - 1)].Get())
        effect->SetActive(active);
}

// ---- lookups --------------------------------------------------------------------------------

std::shared_ptr<OVVoxelBase> OVVoxelFloor::GetVoxelByDesignID(std::int32_t designID) const {
    // A chunk's own id is tested before the ids inside it, and both before the next chunk, so with
    // a repeated id the earlier chunk wins, even if the match there is an object and the later one
    // is a chunk.
    for (const auto& chunk : m_chunks) {
        if (chunk->DesignID() == designID) return chunk;
        if (auto obj = chunk->GetVoxelByDesignID(designID)) return obj;
    }
    return nullptr;
}

std::shared_ptr<OVVoxelBase> OVVoxelFloor::GetVoxelByEditID(std::uint32_t editID) const {
    for (const auto& chunk : m_chunks) {
        if (chunk->EditID() == editID) return chunk;
        if (auto obj = chunk->GetVoxelByEditID(editID)) return obj;
    }
    return nullptr;
}

std::shared_ptr<OVVoxelObject> OVVoxelFloor::GetVoxelByPos(float x, float y) const {
    for (const auto& chunk : m_chunks)
        if (auto obj = chunk->GetObject(x, y)) return obj;
    return nullptr;
}

void OVVoxelFloor::GetVoxelsByPos(float x, float y, ObjectList& rList) const {
    for (const auto& chunk : m_chunks) chunk->GetObjects(x, y, rList);
}

std::shared_ptr<OVVoxelObject> OVVoxelFloor::GetVoxelByDesignType(float x, float y, std::int32_t designType) const {
    for (const auto& chunk : m_chunks)
        if (auto obj = chunk->GetObjectByDesignType(x, y, designType)) return obj;
    return nullptr;
}

// Results are appended and rList is not cleared, so a caller reusing a list has to empty it first.
// A chunk that returns no list adds nothing.
void OVVoxelFloor::GetVoxelsByDesginType(std::int32_t designType, ObjectList& rList) const {
    for (const auto& chunk : m_chunks)
        if (auto list = chunk->GetObjectsByDesignType(designType)) rList.insert(rList.end(), list->begin(), list->end());
}

std::shared_ptr<OVVoxelObject> OVVoxelFloor::GetDynamicVoxel(float x, float y) const {
    // Only chunks listed by CheckDynamicChunk are searched, and TestPos rules out those that do
    // not hold the point before their objects are looked at.
    for (const auto& chunk : m_dynamicChunks) {
        if (!chunk->TestPos(x, y)) continue;
        if (auto obj = chunk->GetDynamicVoxel(x, y)) return obj;
    }
    return nullptr;
}

std::shared_ptr<OVVoxelObject> OVVoxelFloor::GetDynamicVoxelWithDesignType(float x, float y,
                                                                           std::int32_t designType) const {
    for (const auto& chunk : m_dynamicChunks) {
        if (!chunk->TestPos(x, y)) continue;
        if (auto obj = chunk->GetDynamicVoxelWithDesignType(x, y, designType)) return obj;
    }
    return nullptr;
}

std::shared_ptr<OVVoxelChunk> OVVoxelFloor::GetChunkByName(const std::string& chunkName) const {
    for (const auto& chunk : m_chunks)
        if (const engine::GameObject* go = chunk->gameObject.Get(); go && go->GetName() == chunkName) return chunk;
    return nullptr;
}

// Chunks ahead of the matching one have already removed their own objects of this id by the time
// the match is found; those behind it are not visited.
void OVVoxelFloor::RemoveVoxelByEditID(std::uint32_t editID) {
    for (auto it = m_chunks.begin(); it != m_chunks.end(); ++it) {
        // A copy, not a reference into the vector: the chunk is still compared and released after
        // its element has been erased.
        const std::shared_ptr<OVVoxelChunk> chunk = *it;
        if (chunk->EditID() != editID) {
            chunk->RemoveVoxelByEditID(editID);
            continue;
        }
        if (engine::GameObject* go = chunk->gameObject.Get()) {
            // Detached first, so a later gathering of the floor's children does not reach this
            // object, whenever its destruction takes effect.
            go->GetTransform()->SetParent(nullptr);
            OVObjectNameManager::Destroy(go);
        }
        // Erasing invalidates the iterator, which is why the walk ends with the return below
        // instead of going on.
        m_chunks.erase(it);
        m_dynamicChunks.erase(std::remove(m_dynamicChunks.begin(), m_dynamicChunks.end(), chunk),
                              m_dynamicChunks.end());
        chunk->Release();
        return;
    }
}

void OVVoxelFloor::SetViewAuto(float posX, float posY) {
    for (std::size_t i = 0; i < m_chunks.size(); ++i) {
        std::shared_ptr<OVVoxelChunk> chunk = m_chunks[i];
        chunk->SetViewAuto(posX, posY);
    }
}

void OVVoxelFloor::AdjustChunk() {
    GenObjects();
    CheckDynamicChunk();
    std::int32_t sizeX = 0, sizeY = 0, sizeHeight = 0;
    for (const auto& chunk : m_chunks) {
        // Each chunk is adjusted before its position and size are read, so the totals reflect the
        // adjusted values.
        chunk->AdjustSelf();
        // The span is measured from 0 to the farthest edge, not summed: chunks at 0 with size 20
        // and at 20 with size 15 give 35. Height takes no offset, just the tallest chunk.
        sizeX = std::max(sizeX, chunk->WorldX() + chunk->SizeX());
        sizeY = std::max(sizeY, chunk->WorldY() + chunk->SizeY());
        sizeHeight = std::max(sizeHeight, chunk->SizeHeight());
    }
    SetSizeX(sizeX);
    SetSizeY(sizeY);
    SetSizeHeight(sizeHeight);
}

// ---- the floor map's questions ----------------------------------------------------------------

std::optional<std::int32_t> OVVoxelFloor::GetChannelDesignID(float x, float z) const {
    // An empty optional means no channel lies at the point, which keeps that case apart from a
    // channel whose design id is 0.
    const auto channel = static_cast<std::int32_t>(OVVoxelDefine::VoxelDesignType::CHANNEL);
    for (const auto& chunk : m_chunks)
        if (auto obj = chunk->GetObjectByDesignType(x, z, channel)) return obj->DesignID();
    return std::nullopt;
}

std::int32_t OVVoxelFloor::GetChannelFunction(float x, float z) const {
    const auto channel = static_cast<std::int32_t>(OVVoxelDefine::VoxelDesignType::CHANNEL);
    for (const auto& chunk : m_chunks)
        if (auto obj = chunk->GetObjectByDesignType(x, z, channel)) return obj->ChannelFunction();
    return 0;
}

void OVVoxelFloor::GetDynamicFootprints(std::vector<OVVoxelFloorMap::Footprint>& out) const {
    // Unlike the list lookups above, this one starts from an empty vector, so the caller can reuse
    // it between calls.
    out.clear();
    for (const auto& chunk : m_dynamicChunks)
        for (const auto& obj : chunk->m_objects)
            if (obj->IsDynamicTrans()) out.push_back({obj->WorldX(), obj->WorldY(), obj->SizeX(), obj->SizeY()});
}

// The first node bearing the id decides. If it is a chunk or an object of another type the answer
// is none, and later nodes with the same id are not tried.
std::shared_ptr<OVVoxelObject> OVVoxelFloor::GetObjectOfDesign(std::int32_t designId, std::int32_t designType) const {
    std::shared_ptr<OVVoxelBase> node = GetVoxelByDesignID(designId);
    if (!node || !IsKindOfClass(OVVoxelDefine::OBJECT, node->GetClassType())) return nullptr;
    auto obj = std::dynamic_pointer_cast<OVVoxelObject>(node);
    return obj && obj->DesignType() == designType ? obj : nullptr;
}

// The node stays in its chunk while its scene object is inactive, which is how PutDownMoveable can
// find it again by the same design id.
bool OVVoxelFloor::RaiseMoveable(std::int32_t designId) const {
    const auto obj = GetObjectOfDesign(designId, static_cast<std::int32_t>(OVVoxelDefine::VoxelDesignType::MOVEABLE));
    engine::GameObject* go = obj ? obj->gameObject.Get() : nullptr;
    if (!go) return false;
    go->SetActive(false);
    return true;
}

bool OVVoxelFloor::PutDownMoveable(std::int32_t designId, std::int32_t x, std::int32_t z) const {
    const auto obj = GetObjectOfDesign(designId, static_cast<std::int32_t>(OVVoxelDefine::VoxelDesignType::MOVEABLE));
    engine::GameObject* go = obj ? obj->gameObject.Get() : nullptr;
    if (!go) return false;
    go->SetActive(true);
    // The object is already active when it is moved, and the move's own result becomes the answer.
    return obj->MoveToNewPos(x, z);
}

// ---- chunks from data assets ----------------------------------------------------------------

void OVVoxelFloor::LoadChunkFile(const std::string& name) {
    OVVoxelImport::LoadRecordFile(*this, name, "chunk", &OVVoxelImport::ReadChunkData, &OVVoxelFloor::ImportChunkData);
}

bool OVVoxelFloor::ImportChunkData(const OVVoxelChunkData& data) {
    engine::GameObject* go = gameObject.Get();
    if (!go) return false;
    engine::GameObject* chunkObj = engine::GameObject::Create(data.chunkName, go);
    // A missing chunkData and a created node that is not a chunk both end as null, so the one test
    // below covers both.
    auto chunk = data.chunkData ? std::dynamic_pointer_cast<OVVoxelChunk>(CreateVoxelInst(chunkObj, data.chunkData))
                                : nullptr;
    if (!chunk) {
        OVGame::ErrorInfo("ImportChunkData {0}", data.chunkName);
        return false;
    }
    chunk->InitVoxel();
    chunk->AdjustSelf();
    // The chunk joins the list before its objects are imported, so floor lookups can already reach
    // it during those imports. The results of the single imports do not affect the return value.
    m_chunks.push_back(chunk);
    for (const auto& record : data.objectDatas) chunk->ImportObject(record);
    return true;
}
