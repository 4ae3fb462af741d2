/*
 * Keeps the list of object nodes below one chunk and answers point queries, per-frame work and
 * enter or leave orders from it. GenObjects rebuilds the list, then the two flags and the design
 * index derived from it. Queries for a single object walk in list order, so the first match wins
 * where footprints overlap. ImportObject and OnLoadObject are two halves joined by m_loadingDatas:
 * one queues a record and requests its template, the other pairs the loaded template with the
 * record and adds the new nodes.
 */
#include "voxel/OVVoxelChunk.h"

#include <algorithm>
#include <cmath>

#include "core/OVEventManager.h"
#include "engine/assets/Prefab.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVObjectNameManager.h"
#include "script/OVNumberConvert.h"

void OVVoxelChunk::InitVoxel() {
    OVVoxelBase::InitVoxel();
    // A chunk that starts inactive gathers nothing here, so its list, flags and index stay as they
    // were until GenObjects runs.
    if (DefaultDeactive()) {
        SetActive(false);
        return;
    }
    GenObjects();
    for (auto& obj : m_objects) obj->InitVoxel();
}

void OVVoxelChunk::OnAdjustSelf() {
    engine::GameObject* go = gameObject.Get();
    if (!go) return;
    go->GetTransform()->SetLocalPosition({static_cast<float>(WorldX()) * OVVoxelDefine::BlockSize, 0.0f,
                                          static_cast<float>(WorldY()) * OVVoxelDefine::BlockSize});
}

void OVVoxelChunk::Update() {
    OVVoxelBase::Update();
    // Walked by index with the size read again at each step, so the loop survives an Update that
    // grows or shrinks m_objects; an iterator might not.
    for (std::size_t i = 0; i < m_objects.size(); ++i) m_objects[i]->Update();
}

void OVVoxelChunk::Release() {
    for (auto& obj : m_objects) obj->Release();
    OVVoxelBase::Release();
}

// ---- gathering ------------------------------------------------------------------------------

void OVVoxelChunk::GenObjects() {
    // The old nodes are released before the list is replaced. The flags and the index come after
    // the gathering because they are computed from the new list.
    for (auto& obj : m_objects) obj->Release();
    m_objects = GetVoxelsInChildren<OVVoxelObject>();
    CheckHadDynamicVoxel();
    CheckHadViewAuto();
    GenDesignDic();
}

bool OVVoxelChunk::CheckHadDynamicVoxel() {
    HadDynamicVoxel =
        std::any_of(m_objects.begin(), m_objects.end(), [](const auto& o) { return o->IsDynamicTrans(); });
    return HadDynamicVoxel;
}

bool OVVoxelChunk::CheckHadViewAuto() {
    HadViewAuto = std::any_of(m_objects.begin(), m_objects.end(), [](const auto& o) { return o->ViewAutoWork(); });
    return HadViewAuto;
}

void OVVoxelChunk::GenDesignDic() {
    if (!m_dicDesginVoxel) m_dicDesginVoxel.emplace();
    // Drops the old lists rather than emptying them, so a caller still holding one from
    // GetObjectsByDesignType keeps its former content.
    m_dicDesginVoxel->clear();
    for (auto& obj : m_objects) {
        const std::int32_t type = obj->DesignType();
        // Type 0 stays out of the index, so looking it up finds nothing, while the search without
        // an index would match such objects.
        if (type == 0) continue;
        auto& list = (*m_dicDesginVoxel)[type];
        if (!list) list = std::make_shared<ObjectList>();
        list->push_back(obj);
    }
}

// ---- queries --------------------------------------------------------------------------------

std::shared_ptr<OVVoxelObject> OVVoxelChunk::GetObject(float x, float y) const {
    for (const auto& obj : m_objects)
        if (obj->TestPos(x, y)) return obj;
    return nullptr;
}

void OVVoxelChunk::GetObjects(float x, float y, ObjectList& rList) const {
    for (const auto& obj : m_objects)
        if (obj->TestPos(x, y)) rList.push_back(obj);
}

std::shared_ptr<OVVoxelObject> OVVoxelChunk::GetDynamicVoxel(float x, float y) const {
    for (const auto& obj : m_objects)
        if (obj->IsDynamicTrans() && obj->TestPos(x, y)) return obj;
    return nullptr;
}

OVVoxelChunk::ObjectList OVVoxelChunk::GetDynamicVoxels(float x, float y) const {
    ObjectList out;
    for (const auto& obj : m_objects)
        if (obj->IsDynamicTrans() && obj->TestPos(x, y)) out.push_back(obj);
    return out;
}

std::shared_ptr<OVVoxelChunk::ObjectList> OVVoxelChunk::GetObjectsByDesignType(std::int32_t designType) const {
    if (m_dicDesginVoxel) {
        auto it = m_dicDesginVoxel->find(designType);
        return it == m_dicDesginVoxel->end() ? nullptr : it->second;
    }
    auto list = std::make_shared<ObjectList>();
    for (const auto& obj : m_objects)
        if (obj->DesignType() == designType) list->push_back(obj);
    return list;
}

std::shared_ptr<OVVoxelObject> OVVoxelChunk::GetObjectByDesignType(float x, float y, std::int32_t designType) const {
    const ObjectList* list = &m_objects;
    if (m_dicDesginVoxel) {
        // The index has already settled the type, so only the footprint is tested below. A type
        // missing from it ends the search without a fall-back to m_objects.
        auto it = m_dicDesginVoxel->find(designType);
        if (it == m_dicDesginVoxel->end() || !it->second) return nullptr;
        list = it->second.get();
        for (const auto& obj : *list)
            if (obj->TestPos(x, y)) return obj;
        return nullptr;
    }
    for (const auto& obj : *list)
        if (obj->DesignType() == designType && obj->TestPos(x, y)) return obj;
    return nullptr;
}

std::shared_ptr<OVVoxelObject> OVVoxelChunk::GetDynamicVoxelWithDesignType(float x, float y,
                                                                           std::int32_t designType) const {
    auto list = GetObjectsByDesignType(designType);
    if (!list) return nullptr;
    for (const auto& obj : *list)
        if (obj->IsDynamicTrans() && obj->TestPos(x, y)) return obj;
    return nullptr;
}

std::shared_ptr<OVVoxelObject> OVVoxelChunk::GetVoxelByDesignID(std::int32_t designID) const {
    for (const auto& obj : m_objects)
        if (obj->DesignID() == designID) return obj;
    return nullptr;
}

std::shared_ptr<OVVoxelObject> OVVoxelChunk::GetVoxelByEditID(std::uint32_t editID) const {
    for (const auto& obj : m_objects)
        if (obj->EditID() == editID) return obj;
    return nullptr;
}

void OVVoxelChunk::RemoveVoxelByEditID(std::uint32_t editID) {
    auto it = std::find_if(m_objects.begin(), m_objects.end(), [&](const auto& o) { return o->EditID() == editID; });
    if (it == m_objects.end()) return;
    // Holds the node across the erase, which drops the list's own reference, so that Release still
    // has an object to act on.
    std::shared_ptr<OVVoxelObject> obj = *it;
    if (engine::GameObject* go = obj->gameObject.Get()) {
        // Detached first, so a gathering below the chunk no longer meets the object even if it
        // outlives the Destroy call.
        go->GetTransform()->SetParent(nullptr);
        OVObjectNameManager::Destroy(go);
    }
    m_objects.erase(it);
    obj->Release();
}

// ---- view-auto ------------------------------------------------------------------------------

void OVVoxelChunk::SetViewAuto(float posX, float posY) {
    if (!HadViewAuto) return;
    for (std::size_t i = 0; i < m_objects.size(); ++i) {
        // An own reference keeps the object alive through DoEnter and DoLeave, even if they change
        // the list.
        std::shared_ptr<OVVoxelObject> obj = m_objects[i];
        if (!obj->ViewAutoWork()) continue;
        // Two margins leave a band where nothing changes: with enter 3 and leave 5, an actor
        // within 3 enters the object, one beyond 5 leaves it, and one between them does neither,
        // so pacing at one edge does not flip it. A margin of 0 or less switches its side off.
        const float enter = obj->ViewAutoEnterDist();
        if (enter > 0 && obj->TestPosWithExtendSize(posX, posY, enter)) obj->DoEnter(true, true);
        const float leave = obj->ViewAutoLeaveDist();
        if (leave > 0 && !obj->TestPosWithExtendSize(posX, posY, leave)) obj->DoLeave(true, true);
    }
}

void OVVoxelChunk::ChildrenDoEnter(bool play, bool effect) {
    for (std::size_t i = 0; i < m_objects.size(); ++i) m_objects[i]->DoEnter(play, effect);
}

void OVVoxelChunk::ChildrenDoLeave(bool play, bool effect) {
    for (std::size_t i = 0; i < m_objects.size(); ++i) m_objects[i]->DoLeave(play, effect);
}

void OVVoxelChunk::ChildrenChangeMaterial(const std::string& name, bool delay, bool effect) {
    for (std::size_t i = 0; i < m_objects.size(); ++i) m_objects[i]->ChangeMaterial(name, delay, effect);
}

// ---- import ---------------------------------------------------------------------------------

void OVVoxelChunk::ImportObject(const std::shared_ptr<OVSerialData>& sData) {
    if (!sData) return;
    const std::string prefab = sData->GetStringValue(OVVoxelDefine::PREFAB_NAME);
    if (prefab.empty()) return;
    auto file = VoxelBundle(prefab);
    if (!file) return;
    // Queued before the request, so a load that completes inside LoadVoxel still finds its record.
    m_loadingDatas.push_back(sData);
    // The weak reference does not keep the chunk alive while the load is pending; a chunk that is
    // gone or released by then ignores the result.
    std::weak_ptr<OVVoxelBase> weak = weak_from_this();
    OVAssetsManager::Instance().LoadVoxel(
        *file, LoadAction([weak](const AssetObject& obj, const std::string& name, AssetType type) {
            auto self = std::dynamic_pointer_cast<OVVoxelChunk>(weak.lock());
            if (self && !self->IsReleased()) self->OnLoadObject(obj, name, type);
        }),
        AssetType::Scene);
}

void OVVoxelChunk::OnLoadObject(const AssetObject& obj, const std::string& name, AssetType assetType) {
    engine::GameObject* chunkObj = gameObject.Get();
    if (!obj || !chunkObj) return;
    // The template's own name: a prefab is named after its root.
    std::string templateName = obj->GetName();
    if (auto* prefab = dynamic_cast<const engine::Prefab*>(obj.get())) templateName = prefab->root().name;
    // Takes the first queued record with this prefab name and removes it below, so two pending
    // records of one prefab are served in import order, one per load.
    auto it = std::find_if(m_loadingDatas.begin(), m_loadingDatas.end(), [&](const auto& d) {
        return d->GetStringValue(OVVoxelDefine::PREFAB_NAME) == templateName;
    });
    if (it == m_loadingDatas.end()) return;
    std::shared_ptr<OVSerialData> record = *it;
    m_loadingDatas.erase(it);

    auto* copy = dynamic_cast<engine::GameObject*>(OVObjectNameManager::Instantiate(name, obj.get(), assetType));
    if (!copy) return;
    copy->GetTransform()->SetParent(chunkObj->GetTransform(), false);
    copy->GetTransform()->SetLocalScale({1, 1, 1});

    std::shared_ptr<OVVoxelBase> node = CreateVoxelInst(copy, record);
    node->InitVoxel();
    node->AdjustSelf();

    // The objects below the new node, itself included; the node already set up stands for its
    // own object rather than a second, fresh wrapper of it.
    ObjectList gathered = OVVoxelBase::GetVoxelsInChildren<OVVoxelObject>(copy);
    auto self = std::dynamic_pointer_cast<OVVoxelObject>(node);
    for (auto& o : gathered) {
        if (self && o->gameObject.Get() == copy)
            m_objects.push_back(self);
        else
            m_objects.push_back(o);
    }
    // A node of another class does not enter m_objects, so the chunk's own Release would not reach
    // it later.
    if (!self) node->Release();

    // The chunk event goes out only when the dynamic flag flips, the flag event after every import
    // that gets this far.
    const bool hadDynamic = HadDynamicVoxel;
    if (CheckHadDynamicVoxel() != hadDynamic)
        OVEventManager::Instance().PostEvent(GameEventType::Voxel_FloorDynamicChunk);
    OVEventManager::Instance().PostEvent(GameEventType::Voxel_FloorDynamicFlag);
}

// ---- authoring ------------------------------------------------------------------------------

void OVVoxelChunk::AdjustByWorldPos() {
    engine::GameObject* go = gameObject.Get();
    if (!go) return;
    const engine::Vector3 l = go->GetTransform()->localPosition();
    // Two cells make one world unit, so a local x of 1.3 becomes 2.6 and is stored as 3.
    SetWorldX(OVNumberConvert::RoundToInt32(static_cast<double>(l.x) * 2.0));
    SetWorldY(OVNumberConvert::RoundToInt32(static_cast<double>(l.z) * 2.0));
}

void OVVoxelChunk::AdjustChildrenWorld() {
    GenObjects();
    for (auto& obj : m_objects) obj->AdjustSelfByWorld();
}

void OVVoxelChunk::AdjustChildrenWorldPos() {
    GenObjects();
    for (auto& obj : m_objects) obj->AdjustByWorldPos();
}

void OVVoxelChunk::RefreshChunk() {
    GenObjects();
    SetSizeHeight(0);
    if (m_objects.empty()) {
        SetSizeX(0);
        SetSizeY(0);
        AdjustSelf();
        return;
    }
    // The upper bounds are exclusive: objects at x 2 with size 3 and at x 6 with size 1 span 2 to
    // 7, so the chunk gets WorldX 2 and SizeX 5.
    std::int32_t minX = m_objects[0]->WorldX(), minY = m_objects[0]->WorldY();
    std::int32_t maxX = minX + m_objects[0]->SizeX(), maxY = minY + m_objects[0]->SizeY();
    std::int32_t maxH = 0;
    for (auto& o : m_objects) {
        minX = std::min(minX, o->WorldX());
        minY = std::min(minY, o->WorldY());
        maxX = std::max(maxX, o->WorldX() + o->SizeX());
        maxY = std::max(maxY, o->WorldY() + o->SizeY());
        // The ground height is cut to whole cells before adding: 1.8 with a height of 2 counts as
        // 3. Since maxH starts at 0, the result is never negative.
        maxH = std::max(maxH, o->SizeHeight() + OVNumberConvert::ToInt32(o->GroundHeight()));
    }
    SetWorldX(minX);
    SetWorldY(minY);
    SetSizeX(maxX - minX);
    SetSizeY(maxY - minY);
    SetSizeHeight(maxH);
    // Runs last, once the new origin and size are stored. It gathers again, which releases the
    // nodes measured above.
    AdjustChildrenWorld();
}
