/*
 * Turns finger events and per-frame ray casts into moves of a home piece. Each listening component
 * gets the same finger-down, casts the ray itself and takes the drag only if the hit that counts
 * is its own object, storing the finger's index and the voxel object. Update needs both: it
 * follows that finger and hands a changed position to OVVoxelEdit.
 */
#include "voxel/OVDragManor.h"

#include <cmath>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/FieldJson.h"
#include "voxel/OVVoxelEdit.h"
#include "voxel/OVVoxelObject.h"
#include "world/OVWorld.h"

void OVDragManor::OnEnable() { Listen(true); }

void OVDragManor::OnDisable() { Listen(false); }

void OVDragManor::OnDestroy() { Listen(false); }

void OVDragManor::Listen(bool on) {
    // OnDisable and OnDestroy may both run; this test keeps the second call from unsubscribing
    // again.
    if (on == m_Listening) return;
    engine::FingerGestures& gestures = engine::FingerGestures::Instance();
    if (on) {
        // The delegates are built once and kept, so -= is given the same ones that += added. They
        // capture this, so they must be off the gesture events before the object dies.
        if (!m_Down) {
            m_Down =
                engine::Delegate<void(const engine::Finger&)>([this](const engine::Finger& f) { OnFingerDown(f); });
            m_Up = engine::Delegate<void(const engine::Finger&)>([this](const engine::Finger& f) { OnFingerUp(f); });
        }
        gestures.onFingerDown += m_Down;
        gestures.onFingerUp += m_Up;
    } else {
        gestures.onFingerDown -= m_Down;
        gestures.onFingerUp -= m_Up;
    }
    m_Listening = on;
}

void OVDragManor::OnFingerDown(const engine::Finger& finger) {
    OVVoxelEdit& edit = OVVoxelEdit::Instance();
    if (!edit.EditMode || finger.startedOverGui || finger.isOverGui) return;
    engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    engine::GameObject* self = GetGameObject();
    const engine::Ray ray = cam->ScreenPointToRay({finger.screenPosition.x, finger.screenPosition.y, 0});
    const std::vector<engine::RaycastHit> hits =
        engine::Physics::RaycastAll(ray, engine::Physics::kInfinity, LayerMask);
    const std::shared_ptr<OVVoxelObject> cur = edit.CurEditObject();
    engine::GameObject* selected = cur ? cur->gameObject.Get() : nullptr;
    const engine::RaycastHit* nearest = nullptr;
    for (const engine::RaycastHit& h : hits) {
        engine::GameObject* hitObj = h.collider ? h.collider->GetGameObject() : nullptr;
        // This test stands before the range test, so the selected piece is found at any distance,
        // while another piece must be nearer than RayLength.
        if (selected && hitObj == selected) {
            // The selected piece under the finger: it is dragged when it is this one, and no
            // other piece behind it is taken.
            if (selected == self) {
                draggingFinger = finger.index;
                m_vobj = edit.GetVoxelObject(self);
            }
            break;
        }
        // The first hit in range stands and later ones are not compared, so the hits are expected
        // nearest first.
        if (!nearest && h.distance < OVVoxelEdit::RayLength) nearest = &h;
    }
    if (!nearest || !nearest->collider || nearest->collider->GetGameObject() != self) return;
    draggingFinger = finger.index;
    m_vobj = edit.GetVoxelObject(self);
    edit.SetCurEditObject(m_vobj);
    // If the selection was not granted, dropping m_vobj keeps Update idle although draggingFinger
    // is already set.
    if (edit.CurEditObject() != m_vobj) m_vobj.reset();
}

void OVDragManor::OnFingerUp(const engine::Finger& finger) {
    if (draggingFinger == finger.index) draggingFinger = -1;
    m_vobj.reset();
}

void OVDragManor::Update() {
    // A piece removed while dragged is released; its object goes at the end of the frame.
    if (draggingFinger < 0 || !m_vobj || m_vobj->IsReleased()) return;
    const engine::Finger* finger = nullptr;
    for (const engine::Finger& f : engine::FingerGestures::Instance().fingers())
        if (f.index == draggingFinger) finger = &f;
    engine::GameObject* piece = m_vobj->gameObject.Get();
    engine::Camera* cam = OVWorld::Camera().mainCamera();
    if (!finger || !piece || !cam) return;
    const engine::Ray ray = cam->ScreenPointToRay({finger->screenPosition.x, finger->screenPosition.y, 0});
    engine::RaycastHit hit;
    if (!engine::Physics::Raycast(ray, &hit, OVVoxelEdit::RayLength, LayerMask)) return;
    OVVoxelEdit& edit = OVVoxelEdit::Instance();
    engine::Vector3 target = edit.CampPoint(hit.point);
    // The height is read at the clamped x and z, so this must follow CampPoint.
    target.y = OVWorld::Scene().GetOnlyTerrainHeight(target.x, target.z);
    // Puts the box's centre, not the piece's origin, under the finger: with a centre x of 1.5 and
    // a target x of 10 the piece goes to 8.5.
    if (const auto* box = GetGameObject()->GetComponent<engine::BoxCollider>()) {
        target.x -= box->center.x;
        target.z -= box->center.z;
    }
    const engine::Vector3 now = piece->GetTransform()->position();
    // trunc cuts toward zero. From x 8.5 a target of 8.9 is ignored, while for 9.1 the editor is
    // given 9.1, not 9.
    if (std::trunc(now.x) == std::trunc(target.x) && std::trunc(now.y) == std::trunc(target.y) &&
        std::trunc(now.z) == std::trunc(target.z))
        return;
    OVVoxelEdit::MovedByEditor(*m_vobj, target);
}

void RegisterDragManorType() {
    // draggingFinger and m_vobj are run-time state and stay out of the table.
    engine::fieldjson::FieldTable<OVDragManor>()
        .Enabled()
        .Member("LayerMask", &OVDragManor::LayerMask)
        .Register("OVDragManor");
}
