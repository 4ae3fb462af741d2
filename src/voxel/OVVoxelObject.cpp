/*
 * Keeps a placed object's record and its scene node in step, and plays the behaviour of its design
 * type. Positions are recorded in cells of half a world unit; the placement methods carry them
 * from record to node or back, and a turn swaps the sizes before the model is rotated. InitVoxel
 * sets the default state by design type, then Update runs each frame to hide objects that have
 * left and to fade roofs over the local player. The footprint tests at the end tell whether a
 * point lies on the object.
 */
#include "voxel/OVVoxelObject.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/OffMeshLink.h"
#include "engine/physics/Collider.h"
#include "script/OVNumberConvert.h"
#include "voxel/OVVoxelCarrier.h"
#include "voxel/OVVoxelHideHelper.h"
#include "voxel/OVVoxelManager.h"
#include "world/OVWorld.h"

namespace {

// The hook lives in a function-local static, so it exists on first use, whatever order the
// program's statics are built in. It starts empty, hence the test before each call.
OVVoxelObject::EditPosHook& EditHook() {
    static OVVoxelObject::EditPosHook hook;
    return hook;
}

bool OnXAxis(std::int32_t face) { return face == OVVoxelObject::X_EAST || face == OVVoxelObject::X_WEST; }

engine::Vector3 SwapXZ(const engine::Vector3& v) { return {v.z, v.y, v.x}; }

OVSerializableMono* MonoOf(engine::Transform* t) {
    return t ? t->GetGameObject()->GetComponent<OVSerializableMono>() : nullptr;
}

// A node without the component or without a record reads as -1, so the parent walks can pass over
// plain nodes.
std::int32_t ClassOf(const OVSerializableMono* mono) {
    return mono && mono->serialData ? mono->serialData->classType : -1;
}

float Round(double v) { return static_cast<float>(OVNumberConvert::RoundHalfEven(v)); }

}  // namespace

void OVVoxelObject::SetEditPosChangeHook(EditPosHook hook) { EditHook() = std::move(hook); }

engine::Transform* OVVoxelObject::ModelNode() const {
    engine::GameObject* go = gameObject.Get();
    if (!go) return nullptr;
    engine::Transform* t = go->GetTransform();
    return t->childCount() > 0 ? t->GetChild(0) : nullptr;
}

// ---- parents --------------------------------------------------------------------------------

OVSerializableMono* OVVoxelObject::ParentChunkMono() const {
    // Only the direct parent counts here, unlike GetParantChunk, which climbs through the
    // ancestors. Placement relies on this, since the local position it writes is relative to that
    // parent.
    engine::GameObject* go = gameObject.Get();
    if (!go) return nullptr;
    OVSerializableMono* mono = MonoOf(go->GetTransform()->parent());
    return ClassOf(mono) == OVVoxelDefine::CHUNK ? mono : nullptr;
}

// The nearest chunk above wins. A floor met first ends the climb, so a chunk that lies above a
// floor is not found.
OVSerializableMono* OVVoxelObject::GetParantChunk() const {
    engine::GameObject* go = gameObject.Get();
    if (!go) return nullptr;
    for (engine::Transform* t = go->GetTransform()->parent(); t; t = t->parent()) {
        OVSerializableMono* mono = MonoOf(t);
        const std::int32_t cls = ClassOf(mono);
        if (cls == OVVoxelDefine::CHUNK) return mono;
        if (cls == OVVoxelDefine::FLOOR) return nullptr;
    }
    return nullptr;
}

OVSerializableMono* OVVoxelObject::GetParentFloor() const {
    engine::GameObject* go = gameObject.Get();
    if (!go) return nullptr;
    for (engine::Transform* t = go->GetTransform()->parent(); t; t = t->parent())
        if (OVSerializableMono* mono = MonoOf(t); ClassOf(mono) == OVVoxelDefine::FLOOR) return mono;
    return nullptr;
}

// ---- placement ------------------------------------------------------------------------------

void OVVoxelObject::PlaceUnderChunk(bool tell) {
    // The record's Y is the node's z axis; the node's y comes from the ground height. The hook
    // runs after the move, so it sees the new position.
    engine::GameObject* go = gameObject.Get();
    if (!go) return;
    go->GetTransform()->SetLocalPosition({LocalPosX() * OVVoxelDefine::BlockSize,
                                          GroundHeight() * OVVoxelDefine::BlockSize,
                                          LocalPosY() * OVVoxelDefine::BlockSize});
    if (tell && EditHook()) EditHook()(*this);
}

void OVVoxelObject::OnAdjustSelf() {
    // Objects marked NotAdjustPos, and those not directly under a chunk, keep the position they
    // have.
    if (NotAdjustPos || !ParentChunkMono()) return;
    PlaceUnderChunk(true);
}

// Trusts the world cell and derives the local one from it: world x 35 in a chunk that begins at 32
// gives local x 3. The node is then moved without telling the edit hook.
void OVVoxelObject::AdjustSelfByWorld() {
    OVSerializableMono* chunk = NotAdjustPos ? nullptr : ParentChunkMono();
    if (!chunk) return;
    const std::int32_t cx = OVNumberConvert::ToInt32(chunk->serialData->GetNumberValue(OVVoxelDefine::WORLD_POS_X));
    const std::int32_t cy = OVNumberConvert::ToInt32(chunk->serialData->GetNumberValue(OVVoxelDefine::WORLD_POS_Y));
    SetLocalPosX(static_cast<float>(WorldX() - cx));
    SetLocalPosY(static_cast<float>(WorldY() - cy));
    PlaceUnderChunk(false);
}

// The reverse of placement: reads where the node stands and writes local cell, world cell and
// ground height into the record. The node itself is not moved.
void OVVoxelObject::AdjustByWorldPos() {
    engine::GameObject* go = gameObject.Get();
    if (!go) return;
    const engine::Vector3 l = go->GetTransform()->localPosition();
    if (OVSerializableMono* chunk = ParentChunkMono()) {
        const std::int32_t cx = OVNumberConvert::ToInt32(chunk->serialData->GetNumberValue(OVVoxelDefine::WORLD_POS_X));
        const std::int32_t cy = OVNumberConvert::ToInt32(chunk->serialData->GetNumberValue(OVVoxelDefine::WORLD_POS_Y));
        // Under a chunk the cell is rounded, so small drift around a cell corner does no harm: x
        // 1.49 gives 2.98 and so cell 3, and with the chunk at 32 the world cell is 35.
        const float lx = Round(static_cast<double>(l.x) * 2.0);
        const float ly = Round(static_cast<double>(l.z) * 2.0);
        SetLocalPosX(lx);
        SetLocalPosY(ly);
        SetWorldX(cx + OVNumberConvert::ToInt32(lx));
        SetWorldY(cy + OVNumberConvert::ToInt32(ly));
        SetGroundHeight(Round(static_cast<double>(l.y) * 2.0));
        return;
    }
    // Outside a chunk there is no origin to add, so world cells come from the node's world
    // position. Blocks keep their record unchanged.
    if (GetClassType() == OVVoxelDefine::BLOCK) return;
    const engine::Vector3 w = go->GetTransform()->position();
    // Here the cell is the one the node lies in, by floor and not by rounding: x 1.3 gives 2.6 and
    // so cell 2, and -0.2 gives cell -1.
    SetLocalPosX(std::floor(l.x * 2.0f));
    SetLocalPosY(std::floor(l.z * 2.0f));
    SetWorldX(OVNumberConvert::ToInt32(std::floor(static_cast<double>(w.x) * 2.0)));
    SetWorldY(OVNumberConvert::ToInt32(std::floor(static_cast<double>(w.z) * 2.0)));
    SetGroundHeight(Round(static_cast<double>(l.y) * 2.0));
}

// ---- facing ---------------------------------------------------------------------------------

void OVVoxelObject::SetCurFaceDirection(std::int32_t value) {
    // Sizes are swapped only when the turn changes axis: from south to east a 2 by 3 object
    // becomes 3 by 2, while from east to west only the model turns. The new direction must be
    // stored before AdjustFace, which reads it from the record.
    const std::int32_t old = FaceDirection();
    if (value == old) return;
    if (OnXAxis(value) != OnXAxis(old)) SwitchAxis();
    SetFaceDirection(value);
    AdjustFace();
    AdjustSelf();
}

// Its own inverse: a second call restores sizes, model offset and boxes.
void OVVoxelObject::SwitchAxis() {
    const std::int32_t sx = SizeX();
    const std::int32_t sy = SizeY();
    SetSizeX(sy);
    SetSizeY(sx);
    if (engine::Transform* model = ModelNode()) model->SetLocalPosition(SwapXZ(model->localPosition()));
    engine::GameObject* go = gameObject.Get();
    if (!go) return;
    // AdjustFace rotates only the model child, so the collider and obstacle on the object's own
    // node would keep the old shape unless swapped here.
    if (auto* box = go->GetComponent<engine::BoxCollider>()) {
        box->center = SwapXZ(box->center);
        box->size = SwapXZ(box->size);
    }
    if (auto* obstacle = go->GetComponent<engine::NavMeshObstacle>()) {
        obstacle->center = SwapXZ(obstacle->center);
        obstacle->size = SwapXZ(obstacle->size);
    }
}

void OVVoxelObject::AdjustFace() {
    engine::Transform* model = ModelNode();
    if (!model) return;
    // The angle is absolute, so repeated calls do not add up. A direction other than the three
    // below leaves the model unturned.
    float angle = 0;
    switch (FaceDirection()) {
        case X_EAST:
            angle = 90;
            break;
        case Y_SOUTH:
            angle = 180;
            break;
        case X_WEST:
            angle = 270;
            break;
        default:
            break;
    }
    model->SetLocalRotation(engine::Quaternion::Euler(0, angle, 0));
}

void OVVoxelObject::Deserialize(const std::shared_ptr<OVSerialData>& data) {
    if (serialData && data) {
        // Turned while the old record is still in place, so the old sizes are the ones swapped.
        OVVoxelDataObject view(data);
        // This turns the model and boxes to the new record's direction, and also writes direction
        // and sizes into the old record, which is then let go. Without an old or a new record
        // nothing is turned.
        SetCurFaceDirection(view.FaceDirection());
    }
    serialData = data;
}

// ---- design behaviours ----------------------------------------------------------------------

namespace {

using DT = OVVoxelDefine::VoxelDesignType;

bool Is(const OVVoxelObject& o, DT type) { return o.DesignType() == static_cast<std::int32_t>(type); }

// A link on the node itself is preferred to one further down.
engine::OffMeshLink* LinkOf(engine::GameObject* go) {
    if (!go) return nullptr;
    auto* link = go->GetComponent<engine::OffMeshLink>();
    return link ? link : go->GetComponentInChildren<engine::OffMeshLink>(true);
}

}  // namespace

void OVVoxelObject::InitVoxel() {
    OVVoxelBase::InitVoxel();
    switch (static_cast<DT>(DesignType())) {
        case DT::CARRIER: {
            engine::GameObject* go = gameObject.Get();
            if (!go) break;
            OVVoxelCarrier* carrier = go->GetComponent<OVVoxelCarrier>();
            if (!carrier) carrier = go->AddComponent<OVVoxelCarrier>();
            // Nodes are made anew at every gathering: a carrier whose node was dropped takes this one.
            if (carrier && !carrier->Node())
                carrier->voxelObject = std::dynamic_pointer_cast<OVVoxelObject>(weak_from_this().lock());
            // Must follow the lookup above, so that a component just added is switched to the
            // default state as well.
            CarrierSetOpen(CarrierDefOpen());
            break;
        }
        case DT::CHANNEL:
            // Sets the default state at its end pose; ChannelPlayOpen would run the animation
            // instead.
            ChannelSetOpen(ChannelDefOpen());
            break;
        case DT::LADDER:
            LadderSetOpen(!DefaultLeave());
            break;
        case DT::NAVOBSTACLE:
            SetActive(!DefaultLeave());
            // It enters when told, but leaves only once it has entered.
            m_curVoxelState = VoxelState::NONE;
            break;
        default:
            break;
    }
}

// The roof test comes after the base update and calls SetRenderShow only when the state has to
// change, not every frame.
void OVVoxelObject::Update() {
    OVVoxelBase::Update();
    if (IsRenderShow && IsRealLeft()) SetRenderShow(false, SetRenderWithChildren());
    if (Is(*this, DT::HIDEBYACTOR)) {
        if (engine::Vector3 p; OVWorld::Actors().LocalPlayerPos(p)) {
            // Cells become world units by halving: WorldX 10 with SizeX 4 covers x from 5.0 up to
            // but not including 7.0. Without a local player position the roof stays as it is.
            const float x0 = WorldX() * 0.5f, x1 = (WorldX() + SizeX()) * 0.5f;
            const float z0 = WorldY() * 0.5f, z1 = (WorldY() + SizeY()) * 0.5f;
            const bool inside = p.x >= x0 && p.x < x1 && p.z >= z0 && p.z < z1;
            if (inside && IsRenderShow)
                SetRenderShow(false, true);
            else if (!inside && !IsRenderShow)
                SetRenderShow(true, true);
        }
    }
    UpdateAlpha();
}

void OVVoxelObject::LookUpChannelAnimators() {
    // The flag is set before the search, so a failed search is not repeated either; an animator
    // added later goes unnoticed. References already held are kept.
    if (m_ChannelAnimLooked) return;
    m_ChannelAnimLooked = true;
    engine::GameObject* animObj = animationGameObject();
    if (!animObj) return;
    if (!m_animation) m_animation = animObj->GetComponent<engine::Animation>();
    if (!m_animator) m_animator = animObj->GetComponent<engine::Animator>();
}

// Puts the object straight into the final pose of the clip: normalized time 1 is the clip's end.
// An Animation without a state of that name is left alone.
void OVVoxelObject::PlayChannelStateAtEnd(const std::string& name) {
    LookUpChannelAnimators();
    if (engine::Animation* anim = m_animation.Get()) {
        if (engine::AnimationState* state = anim->GetState(name)) {
            anim->Play(name);
            state->SetNormalizedTime(1);
        }
    }
    if (engine::Animator* animator = m_animator.Get()) {
        animator->speed = 1;
        animator->Play(name, 0, 1);
    }
}

// The state is cached first because OnSetRenderShow takes a door's collider from it. A door that
// opens loses its collider, whereas a bridge that opens enters and one that closes leaves. Either
// kind stops carving the navigation mesh while open.
void OVVoxelObject::ChannelSetOpen(bool open) {
    m_bChannelOpenCache = open;
    PlayChannelStateAtEnd(open ? ChannelOpenAnim() : ChannelCloseAnim());
    if (!ChannelIsBridge())
        SetColliderEnable(!open);
    else if (open)
        DoEnter(false, false);
    else
        DoLeave(false, false);
    SetNavObstacleEnable(!open);
}

// Same states as ChannelSetOpen, but the clip is played through and a bridge enters or leaves with
// both flags set.
void OVVoxelObject::ChannelPlayOpen(bool open) {
    m_bChannelOpenCache = open;
    PlayObjectAnimation(open ? ChannelOpenAnim() : ChannelCloseAnim());
    if (!ChannelIsBridge())
        SetColliderEnable(!open);
    else if (open)
        DoEnter(true, true);
    else
        DoLeave(true, true);
    SetNavObstacleEnable(!open);
}

// The link is switched along with the ladder, so path finding does not use one that has left. A
// ladder without a link still enters and leaves.
void OVVoxelObject::LadderSetOpen(bool open) {
    if (engine::OffMeshLink* link = LinkOf(gameObject.Get())) link->activated = open;
    if (open)
        DoEnter(true, true);
    else
        DoLeave(true, true);
}

void OVVoxelObject::SetColliderEnable(bool open) {
    if (engine::GameObject* go = gameObject.Get())
        if (auto* collider = go->GetComponent<engine::Collider>()) collider->enabled = open;
}

// Switches only the carving; the obstacle component itself stays enabled or disabled as it was.
void OVVoxelObject::SetNavObstacleEnable(bool open) {
    if (engine::GameObject* go = gameObject.Get())
        if (auto* obstacle = go->GetComponent<engine::NavMeshObstacle>()) obstacle->carving = open;
}

// Takes whole world units, y being world z, and refuses objects that are not dynamic, or positions
// without a floor height.
bool OVVoxelObject::MoveToNewPos(std::int32_t x, std::int32_t y) {
    engine::GameObject* go = gameObject.Get();
    if (!go || !IsDynamicTrans()) return false;
    const OVVoxelFloorMap* map = OVVoxelManager::Instance().curFloor();
    float h = 0;
    if (!map || !map->GetHeightByPos(static_cast<float>(x), static_cast<float>(y), h)) return false;
    // Checked before anything is written, so a refusal leaves the record as it was.
    OVSerializableMono* floor = GetParentFloor();
    if (!floor) return false;
    const float floorY = floor->GetTransform()->position().y;
    // Cells, as placement and the floor's dynamic cell flags read them.
    SetWorldX(x * 2);
    SetWorldY(y * 2);
    SetGroundHeight((h - floorY) * 2);
    engine::Transform* t = go->GetTransform();
    t->SetPosition({static_cast<float>(x), h, static_cast<float>(y)});
    // Read back only after the world position is set, so the local cell is right whatever the
    // parent's transform is.
    const engine::Vector3 l = t->localPosition();
    SetLocalPosX(l.x * 2);
    SetLocalPosY(l.z * 2);
    return true;
}

// ---- showing --------------------------------------------------------------------------------

void OVVoxelObject::SetRenderShow(bool bShow, bool withChildren) {
    // An obstacle is shown by activating its whole node, not its renderers, and returns before the
    // collider step.
    if (Is(*this, DT::NAVOBSTACLE)) {
        IsRenderShow = bShow;
        SetActive(bShow);
        return;
    }
    if (!Is(*this, DT::HIDEBYACTOR)) {
        OVVoxelBase::SetRenderShow(bShow, withChildren);
        return;
    }
    IsRenderShow = bShow;
    engine::GameObject* go = gameObject.Get();
    // The own renderer is searched for once; without a node the flag stays clear, so a later call
    // tries again.
    if (!m_RoofRendFound && go) {
        selfRend = go->GetComponent<engine::Renderer>();
        m_RoofRendFound = true;
    }
    // A call without children forgets the list, and the next call with children gathers it anew.
    // Otherwise the first list is reused.
    if (!withChildren) {
        rends.reset();
    } else if (!rends && go) {
        std::vector<engine::Ref<engine::Renderer>> list;
        GetChildrenRenderer(go->GetTransform(), list);
        rends = std::move(list);
    }
    std::vector<engine::Renderer*> all;
    // The kept references may outlive their renderers, so each is resolved again and the dead ones
    // are skipped.
    if (engine::Renderer* r = selfRend.Get()) all.push_back(r);
    if (rends)
        for (const auto& ref : *rends)
            if (engine::Renderer* r = ref.Get()) all.push_back(r);
    // Only a change of direction starts a fade; repeating the same request leaves a running one
    // undisturbed.
    if (bShow != m_RenderFade.IsShow()) m_RenderFade.SetShow(bShow, all);
    OnSetRenderShow(bShow);
}

void OVVoxelObject::OnSetRenderShow(bool bShow) {
    // A door blocks the way while closed, shown or not.
    if (Is(*this, DT::CHANNEL) && !ChannelIsBridge())
        SetColliderEnable(!m_bChannelOpenCache);
    else
        SetColliderEnable(bShow);
}

void OVVoxelObject::GetChildrenRenderer(engine::Transform* trans,
                                        std::vector<engine::Ref<engine::Renderer>>& rlist) const {
    if (!Is(*this, DT::HIDEBYACTOR)) {
        OVVoxelBase::GetChildrenRenderer(trans, rlist);
        return;
    }
    if (!trans) return;
    // A roof fades just the nodes its helper names, not its whole subtree. Without a helper the
    // list stays empty and only the own renderer fades.
    const auto* helper = trans->GetGameObject()->GetComponent<OVVoxelHideHelper>();
    if (!helper) return;
    for (const auto& node : helper->HideNodes) {
        engine::Transform* t = node.Get(*helper);
        if (!t) continue;
        for (engine::Renderer* r : t->GetGameObject()->GetComponentsInChildren<engine::Renderer>(false))
            rlist.emplace_back(r);
    }
}

void OVVoxelObject::UpdateAlpha() { m_RenderFade.UpdateAlpha(); }

// ---- carriers -------------------------------------------------------------------------------

engine::AnimationState* OVVoxelObject::CarrierState() {
    engine::GameObject* go = gameObject.Get();
    if (!go) return nullptr;
    // The component is looked up once, but the state is asked for on every call by the node's
    // name, so the clip must be named like the node.
    if (!m_CarrierAnimLooked) {
        m_CarrierAnimLooked = true;
        m_carrierAnimation = go->GetComponent<engine::Animation>();
    }
    engine::Animation* anim = m_carrierAnimation.Get();
    return anim ? anim->GetState(go->GetName()) : nullptr;
}

void OVVoxelObject::CarrierSetOpen(bool open) {
    engine::GameObject* go = gameObject.Get();
    if (!go) return;
    if (auto* carrier = go->GetComponent<OVVoxelCarrier>()) carrier->SetEnabled(open);
    // Speed 0 holds the clip where it stands instead of rewinding it, so reopening goes on from
    // there.
    if (engine::AnimationState* state = CarrierState()) state->speed = open ? 1.0f : 0.0f;
}

void OVVoxelObject::CarrierSetRunTime(float fTime) {
    engine::AnimationState* state = CarrierState();
    // Written as a negated comparison so that a NaN length is refused along with zero, which would
    // break the division.
    if (!state || !(state->length() > 0)) return;
    // Normalized time is the fraction of the clip: second 3 of a 12 second clip is 0.25.
    state->SetNormalizedTime(fTime / state->length());
}

bool OVVoxelObject::TestPosWithHeight(const engine::Vector3& pos) const {
    // The cheap footprint test comes first, so the ray is cast only for points over the object.
    if (!TestPos(pos.x, pos.z)) return false;
    const OVVoxelManager& voxels = OVVoxelManager::Instance();
    const OVVoxelFloorMap* floor = voxels.curFloor();
    if (!floor) return false;
    const std::optional<float> hit = voxels.RaycastDynamicDown(pos.x, pos.z);
    if (!hit) return false;
    float mapHeight = 0;
    // The higher of map and ray hit is the ground: with map height 1.0 and a hit at 2.5, a point
    // at y 2.5 passes and one at 2.4 does not.
    const float ground = floor->GetHeightByPos(pos.x, pos.z, mapHeight) ? std::max(mapHeight, *hit) : *hit;
    return pos.y >= ground;
}

// ---- footprints -----------------------------------------------------------------------------

bool OVVoxelObject::TestPos(float x, float y) const {
    // The upper edges are excluded, so a point on the border of two adjoining footprints belongs
    // to one of them: from 4 with size 2, 4 is inside and 6 is not. Ladders are tested against a
    // rectangle along their link instead, seen from above.
    const Footprint f = GetFootprint();
    if (f.designType != static_cast<std::int32_t>(OVVoxelDefine::VoxelDesignType::LADDER))
        return x >= f.x0 && x < f.x0 + f.sizeX && y >= f.y0 && y < f.y0 + f.sizeY;
    engine::GameObject* go = gameObject.Get();
    if (!go) return false;
    auto* link = go->GetComponent<engine::OffMeshLink>();
    if (!link) link = go->GetComponentInChildren<engine::OffMeshLink>(true);
    engine::Transform* st = link ? link->startTransform() : nullptr;
    engine::Transform* et = link ? link->endTransform() : nullptr;
    if (!st || !et) return false;
    const engine::Vector3 s3 = st->position();
    const engine::Vector3 e3 = et->position();
    const engine::Vector2 s{s3.x, s3.z};
    const engine::Vector2 e{e3.x, e3.z};
    if (s == e) return false;  // no direction: no rectangle
    engine::Vector2 p1, p2, p3, p4;
    CreateRectangle(s, e, p1, p2, p3, p4);
    return IsPoinIn({x, y}, p1, p2, p3, p4);
}

// Widens the footprint by the same amount on all four sides: from 4 with size 2 and an extension
// of 0.5, x runs from 3.5 to below 6.5. Ladders get no special case here.
bool OVVoxelObject::TestPosWithExtendSize(float x, float y, float extendSize) const {
    const Footprint f = GetFootprint();
    const float d = extendSize;
    return x >= f.x0 - d && x < f.x0 + f.sizeX + d && y >= f.y0 - d && y < f.y0 + f.sizeY + d;
}

void OVVoxelObject::CreateRectangle(const engine::Vector2& start, const engine::Vector2& end, engine::Vector2& p1,
                                    engine::Vector2& p2, engine::Vector2& p3, engine::Vector2& p4) {
    // The segment is lengthened by 2 at both ends and given 1.5 to each side. From (0, 0) to (4,
    // 0) the corners are (-2, 1.5), (6, 1.5), (6, -1.5) and (-2, -1.5), in order around the
    // rectangle, as IsPoinIn needs them.
    engine::Vector2 d = end - start;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
    // Equal ends would make all four corners one point, for which IsPoinIn accepts everything;
    // TestPos turns that case away beforehand.
    if (len > 0) d = d / len;
    const engine::Vector2 s = start - d * 2.0f;
    const engine::Vector2 e = end + d * 2.0f;
    const engine::Vector2 l{-d.y, d.x};  // a quarter turn counter-clockwise
    const engine::Vector2 r{d.y, -d.x};  // and clockwise
    p1 = s + l * 1.5f;
    p2 = e + l * 1.5f;
    p3 = e + r * 1.5f;
    p4 = s + r * 1.5f;
}

float OVVoxelObject::GetCross(const engine::Vector2& p, const engine::Vector2& p1, const engine::Vector2& p2) {
    // The sign tells on which side of the line from p1 to p2 the point p lies, positive being the
    // left; zero means on the line.
    return (p.y - p1.y) * (p2.x - p1.x) - (p.x - p1.x) * (p2.y - p1.y);
}

bool OVVoxelObject::IsPoinIn(const engine::Vector2& p, const engine::Vector2& p1, const engine::Vector2& p2,
                             const engine::Vector2& p3, const engine::Vector2& p4) {
    // Opposite edges run in opposite directions, so a point between them gets the same sign from
    // both. With the corners above, (0, 0) gives -12 and -12 for the long edges, while (0, 2)
    // gives 4 and -28 and is outside. A zero product passes, so points on an edge count as inside.
    return GetCross(p1, p2, p) * GetCross(p3, p4, p) >= 0 && GetCross(p2, p3, p) * GetCross(p4, p1, p) >= 0;
}
