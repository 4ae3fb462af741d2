/*
 * Turns script requests and screen input into furniture pieces on the floor. A placement waits in
 * m_AddObjects while its model loads, then ends in m_EditObjects as a voxel piece or in
 * m_SimpleObjects as a bare scene object, under the same id. Selecting, moving and removing all
 * look pieces up there, and changes to voxel pieces post events so that the floor data follows.
 * Script calls can re-enter this class and change the selection or the registry, so the code holds
 * its own shared pointers across them and checks afterwards that its piece is still current.
 */
#include "voxel/OVVoxelEdit.h"

#include <algorithm>
#include <cmath>

#include "core/OVDefine.h"
#include "core/OVEventManager.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Camera.h"
#include "engine/scene/Transform.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVObjectNameManager.h"
#include "script/OVLuaScripteManager.h"
#include "voxel/OVVoxelChunk.h"
#include "voxel/OVVoxelManager.h"
#include "voxel/OVVoxelMono.h"
#include "voxel/OVVoxelObject.h"
#include "world/OVWorld.h"

namespace {

OVLuaScripteManager& Lua() { return OVLuaScripteManager::Instance(); }

void PostFlagRebuild() { OVEventManager::Instance().PostEvent(GameEventType::Voxel_FloorDynamicFlag); }

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// Accepts a null piece, and one whose scene object is already gone; both are left alone.
void SetLayerOf(const std::shared_ptr<OVVoxelObject>& obj, int layer) {
    if (engine::GameObject* go = obj ? obj->gameObject.Get() : nullptr) go->SetLayer(layer);
}

// Detaching first takes the object out of its parent's children straight away, whatever moment the
// destruction itself happens.
void DetachAndDestroy(engine::GameObject* go) {
    if (!go) return;
    go->GetTransform()->SetParent(nullptr);
    OVObjectNameManager::Destroy(go);
}

}  // namespace

OVVoxelEdit& OVVoxelEdit::Instance() {
    static OVVoxelEdit s_instance;
    return s_instance;
}

OVVoxelEdit::OVVoxelEdit()
    : m_EffectAction(
          [this](const AssetObject& obj, const std::string& name, AssetType) { OnEffectLoaded(obj, name); }) {
    // The hook captures nothing and looks the singleton up when it fires. It must not fire during
    // this constructor, because Instance() would then be entered again while its static is still
    // being built.
    OVVoxelObject::SetEditPosChangeHook([](OVVoxelObject& obj) { Instance().OnCurEditObjPosChange(obj); });
}

// ---- per frame --------------------------------------------------------------------------------

void OVVoxelEdit::Update() {
    // Finished requests are dropped here and not in the load callback, which may run inside
    // AddEditObject while that method is still using the request.
    m_AddObjects.erase(
        std::remove_if(m_AddObjects.begin(), m_AddObjects.end(), [](const auto& r) { return r->LoadFinished; }),
        m_AddObjects.end());
    // The copy keeps the piece alive while the fit check calls into the scripts, which may
    // deselect or remove it.
    const std::shared_ptr<OVVoxelObject> cur = m_CurEditObject;
    engine::GameObject* go = cur ? cur->gameObject.Get() : nullptr;
    if (!go) return;
    const engine::Vector3 pos = go->GetTransform()->position();
    // The exact float comparison is intended: the position is compared with a stored copy of
    // itself, so any difference at all means the piece has moved.
    if (pos.x == m_LastEditObjectPos.x && pos.y == m_LastEditObjectPos.y && pos.z == m_LastEditObjectPos.z &&
        cur->FaceDirection() == m_LastEditObjectDir)
        return;
    UpdateEditObjectEffect();
    // Skipped when a script changed the selection during the check, so that the stored position
    // and facing aren't overwritten on behalf of another piece.
    if (m_CurEditObject == cur) RememberSelection();
}

// ---- placing ----------------------------------------------------------------------------------

std::uint32_t OVVoxelEdit::AddEditObject(const std::string& chunkname, const std::string& model,
                                         const engine::Vector2& pos, std::int32_t dir, bool select,
                                         VoxelEditObjType objType, bool notAdjustPos) {
    if (!OVWorld::Scene().IsFloorLoaded()) return 0;
    std::shared_ptr<OVVoxelChunk> chunk = OVVoxelManager::Instance().GetVoxelChunkByName(chunkname);
    if (!chunk) return 0;
    auto request = std::make_shared<EditObject>();
    request->id = ++m_curId;
    request->model = model;
    request->pos = pos;
    request->dir = dir;
    request->select = select;
    request->ObjType = objType;
    request->notAdjustPos = notAdjustPos;
    request->chunk = chunk;
    // The callback is stored in the request itself, so capturing a shared pointer would make the
    // request own itself and never be freed.
    std::weak_ptr<EditObject> token = request;
    request->action = LoadAction([this, token](const AssetObject& obj, const std::string& name, AssetType) {
        // Removed or reset meanwhile: the request is gone and the model places nothing.
        if (std::shared_ptr<EditObject> live = token.lock()) OnModelLoaded(live, obj, name);
    });
    // Listed before the load: a model at hand arrives inside the call.
    m_AddObjects.push_back(request);
    const std::uint32_t id = request->id;
    const std::uint32_t task = OVAssetsManager::Instance().LoadVoxel(model, request->action, AssetType::Scene);
    // If the model arrived inside the call, TaskId has to stay 0; otherwise a later CancelRequest
    // would try to cancel a load that is already over.
    if (!request->LoadFinished) request->TaskId = task;
    return id;
}

void OVVoxelEdit::OnModelLoaded(const std::shared_ptr<EditObject>& request, const AssetObject& obj,
                                const std::string& name) {
    // Marked before any of the early returns, so Update drops the request even when the model
    // failed to load or the chunk has gone in the meantime.
    request->LoadFinished = true;
    request->TaskId = 0;
    std::shared_ptr<OVVoxelChunk> chunk = request->chunk.lock();
    engine::GameObject* chunkObj = chunk && !chunk->IsReleased() ? chunk->gameObject.Get() : nullptr;
    if (!obj || !chunkObj) return;
    auto* inst = dynamic_cast<engine::GameObject*>(OVObjectNameManager::Instantiate(name, obj.get(), AssetType::Scene));
    if (!inst) return;
    engine::Transform* t = inst->GetTransform();
    t->SetParent(chunkObj->GetTransform(), true);
    t->SetLocalScale({1, 1, 1});
    // Simple objects get no voxel node: they stand at terrain height with no rotation, the
    // requested dir is ignored, and they can't become the selection, since that takes an entry in
    // m_EditObjects.
    if (request->ObjType == VoxelEditObjType::Simple) {
        const float h = OVWorld::Scene().GetOnlyTerrainHeight(request->pos.x, request->pos.y);
        t->SetPosition({request->pos.x, h, request->pos.y});
        t->SetLocalRotation(engine::Quaternion::Identity());
        AddSimpleObject(request->id, inst);
        return;
    }
    PlaceVoxelPiece(request, *chunk, inst);
    // Placing may have selected the piece and so run scripts that removed it, hence the test that
    // the instance is still alive before its layer and collider are set.
    if (request->ObjType == VoxelEditObjType::Slip && inst->IsAlive()) {
        inst->SetLayer(OVDefine::LayerVoxelSlip);
        if (!inst->GetComponent<engine::BoxCollider>()) inst->AddComponent<engine::BoxCollider>();
    }
}

void OVVoxelEdit::PlaceVoxelPiece(const std::shared_ptr<EditObject>& request, OVVoxelChunk& chunk,
                                  engine::GameObject* inst) {
    // Builds the voxel node from the component the model carries. Anything that doesn't turn out
    // to be an OVVoxelObject is released and never registered.
    auto* mono = inst->GetComponent<OVSerializableMono>();
    std::shared_ptr<OVVoxelBase> node = mono ? OVVoxelBase::CreateVoxelInstByMono(mono) : nullptr;
    auto piece = std::dynamic_pointer_cast<OVVoxelObject>(node);
    if (!piece) {
        if (node) node->Release();
        return;
    }
    piece->InitVoxel();
    // The piece has to carry the id itself, because the floor later removes it by EditID and not
    // by its key in m_EditObjects.
    piece->SetEditID(request->id);
    chunk.m_objects.push_back(piece);
    // The request's two-dimensional y is the world z; the world y comes from the terrain height at
    // that point.
    engine::Vector3 target{request->pos.x, OVWorld::Scene().GetOnlyTerrainHeight(request->pos.x, request->pos.y),
                           request->pos.y};
    // Walls and terrain pieces keep their authored facing and stand on the floor itself.
    const std::string& name = inst->GetName();
    if (Contains(name, "wall") || Contains(name, "terrain")) {
        if (OVWorld::Scene().IsFloorLoaded())
            if (const OVVoxelFloor* floor = OVVoxelManager::Instance().curFloorNode())
                if (const engine::GameObject* floorObj = floor->gameObject.Get())
                    target.y = floorObj->GetTransform()->position().y;
    } else {
        piece->SetCurFaceDirection(request->dir);
    }
    // The world position must be set before AdjustByWorldPos, which derives the grid position from
    // it. NotAdjustPos is also set before the adjusting calls, so they already see it.
    inst->GetTransform()->SetPosition(target);
    piece->NotAdjustPos = request->notAdjustPos;
    piece->AdjustByWorldPos();
    piece->AdjustFace();
    chunk.HadDynamicVoxel = true;
    // Registration has to come before the selection: SetCurEditObject refuses a piece for which
    // GetVoxelObjectID finds no id.
    AddLoadedVoxelObject(request->id, piece);
    if (request->select) {
        SetCurEditObject(piece);
        // A script callback removed the piece: nothing more to do for it.
        if (GetVoxelObject(request->id) != piece) return;
    }
    piece->AdjustSelf();
    OVEventManager::Instance().PostEvent(GameEventType::Voxel_FloorDynamicChunk);
    PostFlagRebuild();
}

// ---- selection --------------------------------------------------------------------------------

std::uint32_t OVVoxelEdit::CurEditObjectId() const { return m_CurEditObject ? GetVoxelObjectID(m_CurEditObject) : 0; }

// Null clears the selection without asking the scripts. A piece must first pass canEdit and still
// be registered afterwards; if it is refused, the earlier selection stays as it was.
void OVVoxelEdit::SetCurEditObject(const std::shared_ptr<OVVoxelObject>& v) {
    if (v) {
        if (!Lua().CallLuaBool("OVManor.canEdit", v->EditID())) return;
        // canEdit may have removed the piece.
        if (GetVoxelObjectID(v) == 0) return;
    }
    if (v == m_CurEditObject) return;
    // The old piece returns to the dynamic layer before the new one is announced, so a callback
    // that changes the selection again doesn't leave it on the edit layer.
    if (m_CurEditObject) {
        SetLayerOf(m_CurEditObject, OVDefine::LayerVoxelDynamic);
        PostFlagRebuild();
    }
    m_CurEditObject = v;
    if (!v) {
        DestroyEffect();
        return;
    }
    // Each of the next three steps can call a script that selects something else. The nested call
    // then has already done the whole change, so this one stops rather than apply its layer and
    // remembered position to a piece that is no longer selected.
    Lua().CallLuaFunctionGuarded("OVManor.onNotifyEdit", GetVoxelObjectID(v));
    if (m_CurEditObject != v) return;
    NotifyPos(*v);
    if (m_CurEditObject != v) return;
    UpdateEditObjectEffect();
    if (m_CurEditObject != v) return;
    SetLayerOf(v, OVDefine::LayerVoxelEdit);
    PostFlagRebuild();
    // Storing the position now keeps the next Update from judging the same spot a second time.
    RememberSelection();
}

void OVVoxelEdit::SetSelectEditObject(std::uint32_t id) {
    if (id == 0) {
        SetCurEditObject(nullptr);
        return;
    }
    std::shared_ptr<OVVoxelObject> piece = GetVoxelObject(id);
    if (!piece) return;
    SetCurEditObject(piece);
    // Selecting the piece that is already selected returns early in SetCurEditObject, so this call
    // is what still reports its position to the scripts.
    if (m_CurEditObject) NotifyPos(*m_CurEditObject);
}

void OVVoxelEdit::RememberSelection() {
    engine::GameObject* go = m_CurEditObject ? m_CurEditObject->gameObject.Get() : nullptr;
    if (!go) return;
    m_LastEditObjectPos = go->GetTransform()->position();
    m_LastEditObjectDir = m_CurEditObject->FaceDirection();
}

void OVVoxelEdit::NotifyPos(const OVVoxelObject& obj) {
    const engine::GameObject* go = obj.gameObject.Get();
    if (!go) return;
    const engine::Vector3 p = go->GetTransform()->position();
    Lua().CallLuaFunctionGuarded("OVManor.onCurEditObjPosChange", p.x, p.y, p.z);
}

void OVVoxelEdit::OnCurEditObjPosChange(const OVVoxelObject& obj) {
    if (!m_CurEditObject) return;
    const engine::GameObject* mine = m_CurEditObject->gameObject.Get();
    const engine::GameObject* theirs = obj.gameObject.Get();
    // Compares scene objects, so position changes of pieces other than the selection don't reach
    // the scripts.
    if (!mine || mine != theirs) return;
    NotifyPos(obj);
}

// ---- fit effect -------------------------------------------------------------------------------

void OVVoxelEdit::UpdateEditObjectEffect() {
    const std::shared_ptr<OVVoxelObject> cur = m_CurEditObject;
    if (!cur) return;
    const bool fit = Lua().CallLuaBool("OVManor.isPosFit", GetVoxelObjectID(cur), cur->WorldX(), cur->WorldY(),
                                       cur->FaceDirection());
    if (m_CurEditObject != cur) return;
    const std::int32_t face = cur->FaceDirection();
    const auto sx = static_cast<float>(cur->SizeX()), sh = static_cast<float>(cur->SizeHeight()),
               sy = static_cast<float>(cur->SizeY());
    // The effect is scaled to the footprint, with width and depth swapped for facings off the Y
    // axis. With SizeX 4, SizeY 2 and SizeHeight 1, a piece facing Y_NORTH gives {4, 1, 2}, and
    // one facing along X gives {2, 1, 4}.
    const bool alongY = face == OVVoxelObject::Y_NORTH || face == OVVoxelObject::Y_SOUTH;
    m_CurEditEffectSize = alongY ? engine::Vector3{sx, sh, sy} : engine::Vector3{sy, sh, sx};
    const std::string name = fit ? GreenEffect : RedEffect;
    // When the colour hasn't changed, the existing instance is kept and only attached again, which
    // also applies the new size and moves it over to a newly selected piece.
    if (engine::GameObject* effect = m_CurEditEffect.Get(); effect && Contains(effect->GetName(), name.c_str())) {
        AttachEffect();
        return;
    }
    // This also cancels a load still under way, so an effect of the earlier colour can't arrive
    // late and replace the right one.
    DestroyEffect();
    const std::uint32_t task =
        OVAssetsManager::Instance().LoadEffect("effect/" + name + ".bundle", m_EffectAction, AssetType::Effect);
    // A cached effect arrived inside the call and left no task behind.
    if (!m_CurEditEffect) m_EditEffectTaskId = task;
}

void OVVoxelEdit::OnEffectLoaded(const AssetObject& obj, const std::string& name) {
    m_EditEffectTaskId = 0;
    // The selection may have been cleared since the load began; the effect then has nothing to
    // mark and isn't instantiated.
    if (!obj || !m_CurEditObject) return;
    auto* inst =
        dynamic_cast<engine::GameObject*>(OVObjectNameManager::Instantiate(name, obj.get(), AssetType::Effect));
    if (!inst) return;
    DetachAndDestroy(m_CurEditEffect.Get());
    m_CurEditEffect = inst;
    AttachEffect();
}

void OVVoxelEdit::AttachEffect() {
    engine::GameObject* effect = m_CurEditEffect.Get();
    engine::GameObject* go = m_CurEditObject ? m_CurEditObject->gameObject.Get() : nullptr;
    // The effect hangs under the piece's child named "root" and so moves along with it. Without
    // that child, it is left as it is.
    engine::Transform* root = go ? go->GetTransform()->Find("root") : nullptr;
    if (!effect || !root) return;
    engine::Transform* t = effect->GetTransform();
    t->SetParent(root, false);
    t->SetLocalPosition({0, 0, 0});
    t->SetLocalRotation(engine::Quaternion::Identity());
    t->SetLocalScale(m_CurEditEffectSize);
}

void OVVoxelEdit::DestroyEffect() {
    if (m_EditEffectTaskId != 0) {
        OVAssetsManager::Instance().RemoveLoad(m_EditEffectTaskId, m_EffectAction, {}, {});
        m_EditEffectTaskId = 0;
    }
    DetachAndDestroy(m_CurEditEffect.Get());
    m_CurEditEffect = nullptr;
}

// ---- moving, removing, reset ------------------------------------------------------------------

void OVVoxelEdit::MovedByEditor(OVVoxelObject& obj, const engine::Vector3& target) {
    engine::GameObject* go = obj.gameObject.Get();
    if (!go) return;
    // The order matters: AdjustByWorldPos reads the world position just set, and AdjustSelf then
    // works from the resulting grid position.
    go->GetTransform()->SetPosition(target);
    obj.AdjustByWorldPos();
    obj.AdjustSelf();
    PostFlagRebuild();
}

void OVVoxelEdit::SetEditObjectPos(std::uint32_t id, const engine::Vector2& pos, std::int32_t dir) {
    std::shared_ptr<OVVoxelObject> piece = GetVoxelObject(id);
    engine::GameObject* go = piece ? piece->gameObject.Get() : nullptr;
    if (!go) return;
    go->GetTransform()->SetPosition({pos.x, OVWorld::Scene().GetOnlyTerrainHeight(pos.x, pos.y), pos.y});
    piece->SetCurFaceDirection(dir);
    // The piece may have been released by the time the turn returns, and a released piece must not
    // be adjusted or trigger a rebuild.
    if (piece->IsReleased()) return;
    piece->AdjustByWorldPos();
    piece->AdjustFace();
    piece->AdjustSelf();
    PostFlagRebuild();
}

void OVVoxelEdit::CancelRequest(EditObject& request) {
    if (request.TaskId != 0) OVAssetsManager::Instance().RemoveLoad(request.TaskId, request.action, {}, {});
    request.TaskId = 0;
}

// An id may belong to a waiting request, a simple object or a voxel piece, so each place is tried
// in turn. An unknown id falls through without effect.
void OVVoxelEdit::RemoveVoxelObejct(std::uint32_t id) {
    if (id == 0) return;
    const auto pending =
        std::find_if(m_AddObjects.begin(), m_AddObjects.end(), [id](const auto& r) { return r->id == id; });
    if (pending != m_AddObjects.end()) {
        // Erasing drops the list's reference, so this copy keeps the request and its callback
        // alive until the load is cancelled.
        std::shared_ptr<EditObject> request = *pending;
        m_AddObjects.erase(pending);
        CancelRequest(*request);
    }
    if (m_SimpleObjects.count(id)) {
        engine::GameObject* go = m_SimpleObjects[id].Get();
        m_SimpleObjects.erase(id);
        DetachAndDestroy(go);
    }
    const auto it = m_EditObjects.find(id);
    if (it == m_EditObjects.end()) return;
    const std::shared_ptr<OVVoxelObject> piece = it->second;
    // Deselecting first detaches the fit effect and cancels its load while the piece still exists.
    if (piece == m_CurEditObject) SetCurEditObject(nullptr);
    if (OVWorld::Scene().IsFloorLoaded())
        if (OVVoxelFloor* floor = OVVoxelManager::Instance().curFloorNode())
            floor->RemoveVoxelByEditID(piece->EditID());
    // Erased by id and not through the iterator, which would be invalid if the entry had already
    // been removed during the calls above.
    m_EditObjects.erase(id);
}

// Each container is swapped into a local before its contents are torn down, so code called back on
// the way finds it empty and can't disturb the loop. m_curId isn't reset, so ids from before stay
// retired.
void OVVoxelEdit::Reset() {
    if (m_CurEditObject) {
        const std::shared_ptr<OVVoxelObject> cur = m_CurEditObject;
        m_CurEditObject.reset();
        cur->Release();
    }
    DestroyEffect();
    std::vector<std::shared_ptr<EditObject>> requests;
    requests.swap(m_AddObjects);
    for (const auto& request : requests) CancelRequest(*request);
    std::map<std::uint32_t, std::shared_ptr<OVVoxelObject>> pieces;
    pieces.swap(m_EditObjects);
    if (OVWorld::Scene().IsFloorLoaded())
        if (OVVoxelFloor* floor = OVVoxelManager::Instance().curFloorNode())
            for (const auto& [id, piece] : pieces) floor->RemoveVoxelByEditID(piece->EditID());
    std::map<std::uint32_t, engine::Ref<engine::GameObject>> simple;
    simple.swap(m_SimpleObjects);
    for (const auto& [id, obj] : simple) DetachAndDestroy(obj.Get());
}

// ---- registry ---------------------------------------------------------------------------------

std::shared_ptr<OVVoxelObject> OVVoxelEdit::GetVoxelObject(std::uint32_t id) const {
    const auto it = m_EditObjects.find(id);
    return it == m_EditObjects.end() ? nullptr : it->second;
}

std::shared_ptr<OVVoxelObject> OVVoxelEdit::GetVoxelObject(const engine::GameObject* obj) const {
    if (!obj) return nullptr;
    for (const auto& [id, piece] : m_EditObjects)
        if (piece->gameObject.Get() == obj) return piece;
    return nullptr;
}

// Searches by value, because the map is keyed by id. The result 0 means null or unregistered,
// which is unambiguous since ids start at 1.
std::uint32_t OVVoxelEdit::GetVoxelObjectID(const std::shared_ptr<OVVoxelObject>& piece) const {
    if (!piece) return 0;
    for (const auto& [id, p] : m_EditObjects)
        if (p == piece) return id;
    return 0;
}

std::uint32_t OVVoxelEdit::GetVoxelObjectID(const engine::GameObject* obj) const {
    return GetVoxelObjectID(GetVoxelObject(obj));
}

engine::GameObject* OVVoxelEdit::GetSimpleObject(std::uint32_t id) const {
    const auto it = m_SimpleObjects.find(id);
    return it == m_SimpleObjects.end() ? nullptr : it->second.Get();
}

void OVVoxelEdit::AddSimpleObject(std::uint32_t id, engine::GameObject* obj) { m_SimpleObjects[id] = obj; }

void OVVoxelEdit::RemoveSimpleObject(std::uint32_t id) { m_SimpleObjects.erase(id); }

void OVVoxelEdit::AddLoadedVoxelObject(std::uint32_t id, const std::shared_ptr<OVVoxelObject>& o) {
    m_EditObjects[id] = o;
}

// ---- the edit area ----------------------------------------------------------------------------

engine::Vector3 OVVoxelEdit::CampPoint(const engine::Vector3& pos) const {
    const OVVoxelManager& voxel = OVVoxelManager::Instance();
    if (!voxel.curFloorNode()) return pos;
    const engine::Bounds box = voxel.getCurEditAreaRange();
    const engine::Vector3 lo = box.min(), hi = box.max();
    engine::Vector3 p = pos;
    // The upper bound is exclusive, so a point on it is pulled back inside. For a box from 0 to
    // 10, x = -1 becomes 0, 10 becomes 9.9, and 9.95 stays as it is.
    if (p.x < lo.x) p.x = lo.x;
    if (p.z < lo.z) p.z = lo.z;
    if (p.x >= hi.x) p.x = hi.x - 0.1f;
    if (p.z >= hi.z) p.z = hi.z - 0.1f;
    return p;
}

// ---- input ------------------------------------------------------------------------------------

void OVVoxelEdit::OnScreenClick(const engine::Vector2& point) {
    engine::Camera* cam = OVWorld::Camera().mainCamera();
    if (!cam) return;
    const engine::Ray ray = cam->ScreenPointToRay({point.x, point.y, 0});
    const std::vector<engine::RaycastHit> hits = engine::Physics::RaycastAll(ray, RayLength, HitLayerMask);
    if (hits.empty()) return;
    const std::shared_ptr<OVVoxelObject> cur = m_CurEditObject;
    engine::GameObject* selected = cur ? cur->gameObject.Get() : nullptr;
    // A tap whose ray meets the selected piece anywhere does nothing, even when another object is
    // hit first.
    for (const engine::RaycastHit& h : hits)
        if (selected && h.collider && h.collider->GetGameObject() == selected) return;
    const engine::RaycastHit& nearest = hits.front();
    engine::GameObject* hitObj = nearest.collider ? nearest.collider->GetGameObject() : nullptr;
    if (!hitObj) return;
    const engine::Transform* parent = hitObj->GetTransform()->parent();
    // A tap on the edit area moves the selection there; with nothing selected it has no effect.
    if (parent && Contains(parent->GetGameObject()->GetName(), OVDefine::HomeEditAreaName)) {
        if (!selected) return;
        engine::Vector3 target = CampPoint(nearest.point);
        target.y = OVWorld::Scene().GetOnlyTerrainHeight(target.x, target.z);
        // Shifts the pivot so that the collider's centre lands on the tapped point: a tap at x = 6
        // with a centre at 0.5 puts the pivot at 5.5, before any snapping.
        if (const auto* box = selected->GetComponent<engine::BoxCollider>()) {
            target.x -= box->center.x;
            target.z -= box->center.z;
        }
        MovedByEditor(*cur, target);
        return;
    }
    const std::string& name = hitObj->GetName();
    if (Contains(name, "wall") || Contains(name, "terrain") || Contains(name, "house")) return;
    // An object that isn't a registered voxel piece yields null here, so tapping it clears the
    // selection.
    if (hitObj != selected) SetCurEditObject(GetVoxelObject(hitObj));
}

void OVVoxelEdit::OnFingerMove(const engine::Finger& finger) {
    if (!InManor) return;
    engine::Camera* cam = OVWorld::Camera().mainCamera();
    if (!cam) return;
    const engine::Ray ray = cam->ScreenPointToRay({finger.screenPosition.x, finger.screenPosition.y, 0});
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(ray, &hit, RayLength, SlipLayerMask) || !hit.collider) return;
    engine::GameObject* hitObj = hit.collider->GetGameObject();
    // This runs every frame, so a finger resting on one piece reports it once. The last object is
    // also kept when the ray misses, so the same piece is reported again only after another object
    // on the slip layer has been touched.
    if (!hitObj || hitObj == m_lastSlipedObj.Get()) return;
    m_lastSlipedObj = hitObj;
    if (const std::uint32_t id = GetVoxelObjectID(hitObj); id != 0) Lua().CallLuaFunctionGuarded("OVManor.onSlip", id);
}
