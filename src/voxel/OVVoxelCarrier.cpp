/*
 * Hands a platform's displacement on to its riders and answers which platform covers a point.
 * Awake lists the carrier and takes the first reference position, Start prepares the body and may
 * add the carrier to the moving list, and each LateUpdate passes on the change since the one
 * before. The footprint tests and DesignID go through Node, so they answer false once the linked
 * node is released or has lost its object.
 */
#include "voxel/OVVoxelCarrier.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "voxel/OVVoxelObject.h"
#include "world/OVWorld.h"

std::vector<engine::Ref<OVVoxelCarrier>> OVVoxelCarrier::s_listCarrier;
std::vector<engine::Ref<OVVoxelCarrier>> OVVoxelCarrier::s_listMoveCarrier;

namespace {

// Rotation frozen on all three axes.
constexpr int kFreezeRotation = 16 | 32 | 64;

// Takes the carrier out and, in the same pass, sweeps entries whose component is already gone.
void Leave(std::vector<engine::Ref<OVVoxelCarrier>>& list, const OVVoxelCarrier* carrier) {
    std::erase_if(list, [carrier](const engine::Ref<OVVoxelCarrier>& r) {
        const OVVoxelCarrier* c = r.Get();
        return !c || c == carrier;
    });
}

}  // namespace

void OVVoxelCarrier::Awake() {
    m_trans = GetTransform();
    if (engine::Transform* t = m_trans.Get()) m_lastPosition = t->localPosition();
    s_listCarrier.emplace_back(this);
}

void OVVoxelCarrier::Start() {
    engine::GameObject* go = GetGameObject();
    if (!m_rigidbody && go) {
        engine::Rigidbody* body = go->GetComponent<engine::Rigidbody>();
        if (!body) body = go->AddComponent<engine::Rigidbody>();
        m_rigidbody = body;
    }
    if (engine::Rigidbody* body = m_rigidbody.Get()) {
        // Kinematic and without gravity, the body follows the transform instead of being driven by
        // forces.
        body->isKinematic = true;
        body->useGravity = false;
        body->constraints = kFreezeRotation;
    }
    // The flag is read once, here, so voxelObject must be linked by now for the carrier to join
    // the moving list.
    if (const auto node = Node(); node && node->CarrierXZMove()) s_listMoveCarrier.emplace_back(this);
}

void OVVoxelCarrier::LateUpdate() {
    engine::Transform* t = m_trans.Get();
    if (!t) return;
    const engine::Vector3 now = t->localPosition();
    // The reference moves on only after the hand-over, so each step counts once: y going 1.0,
    // 1.25, 1.5 passes on 0.25 twice.
    const engine::Vector3 d = now - m_lastPosition;
    OVWorld::Actors().CarryRiders(this, d);
    m_lastPosition = now;
}

void OVVoxelCarrier::OnDestroy() {
    Leave(s_listCarrier, this);
    Leave(s_listMoveCarrier, this);
}

std::shared_ptr<OVVoxelObject> OVVoxelCarrier::Node() const {
    std::shared_ptr<OVVoxelObject> node = voxelObject.lock();
    if (!node || node->IsReleased() || !node->gameObject) return nullptr;
    return node;
}

bool OVVoxelCarrier::TestPos(float x, float y) const {
    const auto node = Node();
    return node && node->TestPos(x, y);
}

bool OVVoxelCarrier::TestPosWithHeight(const engine::Vector3& pos) const {
    const auto node = Node();
    return node && node->TestPosWithHeight(pos);
}

float OVVoxelCarrier::WorldY() const {
    const engine::Transform* t = m_trans.Get();
    return t ? t->position().y : 0.0f;
}

bool OVVoxelCarrier::DesignID(std::int32_t& id) const {
    const auto node = Node();
    if (!node) return false;
    id = node->DesignID();
    return true;
}

void OVVoxelCarrier::ClearLists() {
    // Only Awake and Start add entries, so a carrier that outlives this call stays unlisted.
    s_listCarrier.clear();
    s_listMoveCarrier.clear();
}

OVVoxelCarrier* OVVoxelCarrier::CarrierAt(float x, float z, bool moveOnly) {
    for (const auto& ref : moveOnly ? s_listMoveCarrier : s_listCarrier)
        if (OVVoxelCarrier* c = ref.Get(); c && c->TestPos(x, z)) return c;
    return nullptr;
}
