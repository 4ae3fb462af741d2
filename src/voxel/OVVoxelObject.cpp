#include "voxel/OVVoxelObject.h"

#include <cmath>
#include <utility>

#include "engine/math/Quaternion.h"
#include "engine/navigation/NavMeshObstacle.h"
#include "engine/navigation/OffMeshLink.h"
#include "engine/physics/Collider.h"
#include "script/OVNumberConvert.h"

namespace {

OVVoxelObject::EditPosHook& EditHook() {
    static OVVoxelObject::EditPosHook hook;
    return hook;
}

bool OnXAxis(std::int32_t face) { return face == OVVoxelObject::X_EAST || face == OVVoxelObject::X_WEST; }

engine::Vector3 SwapXZ(const engine::Vector3& v) { return {v.z, v.y, v.x}; }

OVSerializableMono* MonoOf(engine::Transform* t) {
    return t ? t->GetGameObject()->GetComponent<OVSerializableMono>() : nullptr;
}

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
    engine::GameObject* go = gameObject.Get();
    if (!go) return nullptr;
    OVSerializableMono* mono = MonoOf(go->GetTransform()->parent());
    return ClassOf(mono) == OVVoxelDefine::CHUNK ? mono : nullptr;
}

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
    engine::GameObject* go = gameObject.Get();
    if (!go) return;
    go->GetTransform()->SetLocalPosition({LocalPosX() * OVVoxelDefine::BlockSize,
                                          GroundHeight() * OVVoxelDefine::BlockSize,
                                          LocalPosY() * OVVoxelDefine::BlockSize});
    if (tell && EditHook()) EditHook()(*this);
}

void OVVoxelObject::OnAdjustSelf() {
    if (NotAdjustPos || !ParentChunkMono()) return;
    PlaceUnderChunk(true);
}

void OVVoxelObject::AdjustSelfByWorld() {
    OVSerializableMono* chunk = NotAdjustPos ? nullptr : ParentChunkMono();
    if (!chunk) return;
    const std::int32_t cx = OVNumberConvert::ToInt32(chunk->serialData->GetNumberValue(OVVoxelDefine::WORLD_POS_X));
    const std::int32_t cy = OVNumberConvert::ToInt32(chunk->serialData->GetNumberValue(OVVoxelDefine::WORLD_POS_Y));
    SetLocalPosX(static_cast<float>(WorldX() - cx));
    SetLocalPosY(static_cast<float>(WorldY() - cy));
    PlaceUnderChunk(false);
}

void OVVoxelObject::AdjustByWorldPos() {
    engine::GameObject* go = gameObject.Get();
    if (!go) return;
    const engine::Vector3 l = go->GetTransform()->localPosition();
    if (OVSerializableMono* chunk = ParentChunkMono()) {
        const std::int32_t cx = OVNumberConvert::ToInt32(chunk->serialData->GetNumberValue(OVVoxelDefine::WORLD_POS_X));
        const std::int32_t cy = OVNumberConvert::ToInt32(chunk->serialData->GetNumberValue(OVVoxelDefine::WORLD_POS_Y));
        const float lx = Round(static_cast<double>(l.x) * 2.0);
        const float ly = Round(static_cast<double>(l.z) * 2.0);
        SetLocalPosX(lx);
        SetLocalPosY(ly);
        SetWorldX(cx + OVNumberConvert::ToInt32(lx));
        SetWorldY(cy + OVNumberConvert::ToInt32(ly));
        SetGroundHeight(Round(static_cast<double>(l.y) * 2.0));
        return;
    }
    if (GetClassType() == OVVoxelDefine::BLOCK) return;
    const engine::Vector3 w = go->GetTransform()->position();
    SetLocalPosX(std::floor(l.x * 2.0f));
    SetLocalPosY(std::floor(l.z * 2.0f));
    SetWorldX(OVNumberConvert::ToInt32(std::floor(static_cast<double>(w.x) * 2.0)));
    SetWorldY(OVNumberConvert::ToInt32(std::floor(static_cast<double>(w.z) * 2.0)));
    SetGroundHeight(Round(static_cast<double>(l.y) * 2.0));
}

// ---- facing ---------------------------------------------------------------------------------

void OVVoxelObject::SetCurFaceDirection(std::int32_t value) {
    const std::int32_t old = FaceDirection();
    if (value == old) return;
    if (OnXAxis(value) != OnXAxis(old)) SwitchAxis();
    SetFaceDirection(value);
    AdjustFace();
    AdjustSelf();
}

void OVVoxelObject::SwitchAxis() {
    const std::int32_t sx = SizeX();
    const std::int32_t sy = SizeY();
    SetSizeX(sy);
    SetSizeY(sx);
    if (engine::Transform* model = ModelNode()) model->SetLocalPosition(SwapXZ(model->localPosition()));
    engine::GameObject* go = gameObject.Get();
    if (!go) return;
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
        SetCurFaceDirection(view.FaceDirection());
    }
    serialData = data;
}

void OVVoxelObject::InitVoxel() { OVVoxelBase::InitVoxel(); }

void OVVoxelObject::Update() { OVVoxelBase::Update(); }

// ---- footprints -----------------------------------------------------------------------------

bool OVVoxelObject::TestPos(float x, float y) const {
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

bool OVVoxelObject::TestPosWithExtendSize(float x, float y, float extendSize) const {
    const Footprint f = GetFootprint();
    const float d = extendSize;
    return x >= f.x0 - d && x < f.x0 + f.sizeX + d && y >= f.y0 - d && y < f.y0 + f.sizeY + d;
}

void OVVoxelObject::CreateRectangle(const engine::Vector2& start, const engine::Vector2& end, engine::Vector2& p1,
                                    engine::Vector2& p2, engine::Vector2& p3, engine::Vector2& p4) {
    engine::Vector2 d = end - start;
    const float len = std::sqrt(d.x * d.x + d.y * d.y);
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
    return (p.y - p1.y) * (p2.x - p1.x) - (p.x - p1.x) * (p2.y - p1.y);
}

bool OVVoxelObject::IsPoinIn(const engine::Vector2& p, const engine::Vector2& p1, const engine::Vector2& p2,
                             const engine::Vector2& p3, const engine::Vector2& p4) {
    return GetCross(p1, p2, p) * GetCross(p3, p4, p) >= 0 && GetCross(p2, p3, p) * GetCross(p4, p1, p) >= 0;
}
