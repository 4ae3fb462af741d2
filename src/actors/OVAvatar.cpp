/*
 * Turns part changes into a visible actor in two deferred steps. ChangeAvatar and Reload make the
 * elements load and raise m_NeedChange for armour and hair or m_NeedAttach for the rest; Update
 * then combines or attaches once the loads concerned have ended. Combining rebuilds the model's
 * root skinned mesh from the part instances, while attaching hangs each new instance on its bone.
 * The elements own the instances and come here through Destroy to give them back to the pool.
 */
#include "actors/OVAvatar.h"

#include <functional>

#include "actors/OVActorBase.h"
#include "actors/OVAvatarFace.h"
#include "actors/OVAvatarOrnament.h"
#include "core/OVGlobal.h"
#include "core/OVLogManager.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/Transform.h"
#include "resources/OVGameObjectPoolManager.h"
#include "resources/OVObjectNameManager.h"

namespace {
constexpr const char* kHead = "Bip01/Bip01 Pelvis/Bip01 Spine/Bip01 Spine1/Bip01 Neck/Bip01 Head";

// Collects depth first, parents before children, and drops a whole subtree at an inactive object,
// so bones below one can't be matched by the combine.
void CollectActive(engine::Transform* t, std::vector<engine::Transform*>& out) {
    if (!t->GetGameObject()->ActiveInHierarchy()) return;
    out.push_back(t);
    for (int i = 0; i < t->childCount(); ++i) CollectActive(t->GetChild(i), out);
}

engine::Transform* ChildStartingWith(engine::Transform* t, std::string_view prefix) {
    for (int i = 0; i < t->childCount(); ++i)
        if (engine::Transform* c = t->GetChild(i); c->GetGameObject()->GetName().starts_with(prefix)) return c;
    return nullptr;
}
}  // namespace

// A type without a bone yields the text "null" and not a null pointer, so GetAttachBone can hand
// the result to Find without a check.
const char* OVAvatar::BonePath(OVAvatarPartType type) {
    switch (type) {
        case OVAvatarPartType::Weapon:
            return "Bip01/Bip01 Pelvis/Bip01 Spine/Bip01 Spine1/Bip01 Neck/Bip01 R Clavicle/Bip01 R UpperArm/"
                   "Bip01 R Forearm/Bip01 R Hand/weapon_r";
        case OVAvatarPartType::Hair:
        case OVAvatarPartType::Face:
        case OVAvatarPartType::Ornament:
            return kHead;
        case OVAvatarPartType::Back:
            return "Bip01/Bip01 Pelvis/Bip01 Spine/Bip01 Spine1";
        case OVAvatarPartType::LWeapon:
            return "Bip01/Bip01 Pelvis/Bip01 Spine/Bip01 Spine1/Bip01 Neck/Bip01 L Clavicle/Bip01 L UpperArm/"
                   "Bip01 L Forearm/Bip01 L Hand/weapon_l";
        case OVAvatarPartType::Carry:
            return "Bip01/Bip01 Pelvis/Bip01 Spine/Bip01 Spine1/Bip01 Neck/Bip01 R Clavicle/Bip01 R UpperArm/"
                   "Bip01 R Forearm/Bip01 R Hand/carry_point";
        default:
            return "null";
    }
}

// The order of creation matters: Element uses the part type as index, and Face and Ornament cast
// what they find there. The elements start without an actor and get one from SetPlayer.
OVAvatar::OVAvatar() {
    for (int i = 0; i < PartCount; ++i) {
        const auto type = static_cast<OVAvatarPartType>(i);
        if (type == OVAvatarPartType::Face)
            m_Elements.push_back(std::make_unique<OVAvatarFace>(nullptr));
        else if (type == OVAvatarPartType::Ornament)
            m_Elements.push_back(std::make_unique<OVAvatarOrnament>(nullptr));
        else
            m_Elements.push_back(std::make_unique<OVAvatarElement>(nullptr, type));
    }
}

OVAvatar::~OVAvatar() = default;

// Each element holds its own actor pointer, so the actor must be changed through here to keep them
// in step with m_Actor.
void OVAvatar::SetPlayer(OVActorBase* actor) {
    m_Actor = actor;
    for (auto& e : m_Elements) e->Actor = actor;
}

OVAvatarElement* OVAvatar::Element(OVAvatarPartType type) const {
    const int i = static_cast<int>(type);
    return i >= 0 && i < static_cast<int>(m_Elements.size()) ? m_Elements[static_cast<std::size_t>(i)].get() : nullptr;
}

OVAvatarFace* OVAvatar::Face() const { return static_cast<OVAvatarFace*>(Element(OVAvatarPartType::Face)); }
OVAvatarOrnament* OVAvatar::Ornament() const {
    return static_cast<OVAvatarOrnament*>(Element(OVAvatarPartType::Ornament));
}

bool OVAvatar::IsLoading() const {
    for (auto& e : m_Elements)
        if (e->IsLoading()) return true;
    return false;
}

// Holds back the combine until neither armour nor hair is loading, so a change of both gives one
// rebuild and not two.
bool OVAvatar::IsLoadingMesh() const {
    for (OVAvatarPartType t : MeshParts)
        if (Element(t)->IsLoading()) return true;
    return false;
}

bool OVAvatar::IsLoadingAttach() const {
    for (OVAvatarPartType t : AttachParts)
        if (Element(t)->IsLoading()) return true;
    return false;
}

bool OVAvatar::IsCombinedPart(OVAvatarPartType type) {
    return type == OVAvatarPartType::Armour || type == OVAvatarPartType::Hair;
}

void OVAvatar::Update() {
    // No kind of part has a per-frame step of its own (the face's emotions run on its load and
    // its animation), so a frame only combines or attaches what changed.
    if (!m_Actor || m_Actor->IsShield) return;
    // Both steps return early, with their flag still set, while the actor or one of their parts is
    // loading, so the work is tried again next frame. A shielded actor likewise leaves the flags
    // untouched.
    if (m_NeedChange) CombineMeshElements();
    if (m_NeedAttach) AttachElements();
}

void OVAvatar::ChangeAvatar(OVAvatarPartType type, const std::string& file, float scale) {
    OVAvatarElement* e = Element(type);
    if (!e || type == OVAvatarPartType::Max) return;
    // Add refuses an unchanged file, and for a missing or shielded actor it only stores the name,
    // so no flag is raised in these cases. An empty file is accepted on an unshielded actor:
    // taking the hair off raises m_NeedChange, and the next combine is built from the armour
    // alone.
    if (!e->Add(file, scale)) return;
    if (IsCombinedPart(type))
        m_NeedChange = true;
    else
        m_NeedAttach = true;
}

void OVAvatar::SetAvatarBackupModel(OVAvatarPartType type, const std::string& file) {
    if (OVAvatarElement* e = Element(type)) e->SetBackupModel(file);
}

void OVAvatar::ChangeAvatarColor(OVAvatarPartType type, int index, const Color& color) {
    if (type != OVAvatarPartType::Armour && type != OVAvatarPartType::Hair && type != OVAvatarPartType::Ornament)
        return;
    Element(type)->ChangeAvatarColor(index, color);
}

void OVAvatar::ChangeTextureTile(OVAvatarPartType avatarType, const std::string& name) {
    if (avatarType == OVAvatarPartType::Ornament && !name.empty()) Ornament()->ChangeTextureTile(name);
}

void OVAvatar::ChangeEmoji(const std::string& name, int prioriy, int mode) {
    if (!name.empty()) Face()->ChangeEmotion(name, prioriy, mode);
}

void OVAvatar::SetIdleEmotion(const std::string& name) {
    if (!name.empty()) Face()->SetIdleEmotion(name);
}

// Hair is wanted but has no instance. This also holds while a first hair load is still running, so
// an attach during that time doesn't turn the renderers on; the combine that follows the load
// does.
bool OVAvatar::HairFailed() const {
    const OVAvatarElement* hair = Element(OVAvatarPartType::Hair);
    return !hair->ElementObject && !hair->ModelFile().empty();
}

void OVAvatar::EnableSkinnedRenderers(bool enable) {
    if (!m_Actor) return;
    engine::GameObject* go = m_Actor->ActorObject.Get();
    if (!go) return;
    // Inactive children are included, so attached parts that are currently hidden are switched
    // along with the root renderer.
    for (engine::SkinnedMeshRenderer* r : go->GetComponentsInChildren<engine::SkinnedMeshRenderer>(true))
        if (r->enabled != enable) r->enabled = enable;
}

void OVAvatar::CombineMeshElements() {
    OVActorBase* actor = m_Actor;
    engine::GameObject* model = actor ? actor->ActorObject.Get() : nullptr;
    if (!actor || actor->Loading || !model || IsLoadingMesh()) return;
    m_NeedChange = false;
    // The lists are members that are refilled from scratch on each combine; leftovers would shift
    // the positions of submeshes, materials and bones.
    combineInstances.clear();
    materials.clear();
    bones.clear();

    std::vector<engine::Transform*> transforms;
    CollectActive(model->GetTransform(), transforms);
    actor->RestoreCombineRendererMaterialProperty();

    for (OVAvatarPartType type : MeshParts) {
        engine::GameObject* part = Element(type)->ElementObject.Get();
        if (!part) continue;
        // The search must include inactive objects, because armour and hair instances stay
        // inactive and serve only as the source of mesh, materials and bone names.
        engine::SkinnedMeshRenderer* smr = part->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
        if (!smr) {
            OVLogManager::Instance().LogError(
                "OVAvatar.CombineMeshElements No SkinnedMeshRenderer! Call Artist! GameObejct: {0}", part->GetName());
            continue;
        }
        const std::shared_ptr<engine::Mesh>& mesh = smr->GetSharedMesh();
        if (!mesh) {
            OVLogManager::Instance().LogError(
                "OVAvatar.CombineMeshElements SkinnedMeshRenderer missing shareMesh! Call Artist! GameObejct: {0}",
                part->GetName());
            continue;
        }
        // Submeshes and materials are appended in the same part order, so entry k of one list
        // belongs to entry k of the other as long as a part has as many materials as submeshes.
        // Armour with two submeshes and hair with one give entries 0, 1 and 2, the hair being 2.
        for (int sub = 0; sub < mesh->subMeshCount(); ++sub) combineInstances.push_back({mesh, sub});
        for (const auto& m : smr->sharedMaterials()) materials.push_back(m);
        // Bones are listed per part and not shared: if armour names 30 bones and hair 5, and all
        // are matched, the list has 35 entries even when both use the head. If the model has
        // several active transforms of one name, the first in depth-first order is taken.
        for (const std::string& boneName : smr->boneNames()) {
            auto it = std::find_if(transforms.begin(), transforms.end(),
                                   [&](engine::Transform* t) { return t->GetGameObject()->GetName() == boneName; });
            if (it == transforms.end()) {
                OVLogManager::Instance().LogError(
                    "OVAvatar.CombineMeshElements cant  match Bone [{0}] in AvatarObject [{1}] with ActorObejct [{2}], "
                    "the Cloth or Hair May Be Invisible!",
                    boneName, part->GetName(), model->GetName());
                continue;
            }
            bones.push_back(*it);
        }
    }

    if (engine::SkinnedMeshRenderer* root = model->GetComponent<engine::SkinnedMeshRenderer>()) {
        root->lightProbeUsage = 1;  // blend probes
        root->updateWhenOffscreen = true;
        // A new mesh is made each time, so the one set by an earlier combine is replaced and not
        // edited.
        auto mesh = std::make_shared<engine::Mesh>();
        mesh->CombineMeshes(combineInstances, false, false);
        root->SetSharedMesh(mesh);
        root->SetBones(bones);
        // The parts' own material objects, so a dye written to a part later shows at once.
        root->SetSharedMaterials(materials);
        // This leaves the renderer enabled whatever its state was, so the hair check below has to
        // come afterwards to be able to hide the actor again.
        root->enabled = false;
        root->enabled = true;
    }
    // The bone list holds transforms of this frame only; the next combine refills it.
    bones.clear();
    // Without its hair the actor is not shown at all.
    if (HairFailed()) EnableSkinnedRenderers(false);
    actor->RefreshAvatarObject();
}

void OVAvatar::AttachElements() {
    OVActorBase* actor = m_Actor;
    engine::GameObject* model = actor ? actor->ActorObject.Get() : nullptr;
    // Waits for all attach parts, so a weapon that is ready is not attached while, say, the face
    // is still loading.
    if (!actor || actor->Loading || !model || IsLoadingAttach()) return;
    m_NeedAttach = false;
    for (OVAvatarPartType type : AttachParts) {
        OVAvatarElement* e = Element(type);
        engine::GameObject* part = e->ElementObject.Get();
        // NeedUpdate is raised by the element's Load, so parts that did not change since the last
        // attach keep their place, activity and clip player.
        if (!e->NeedUpdate || !part) continue;
        if (engine::Transform* bone = GetAttachBone(type)) {
            engine::Transform* t = part->GetTransform();
            // The parent is set without keeping the world placement, and scale, position and
            // rotation are then written in full, so nothing remains from an earlier use of a
            // pooled instance.
            t->SetParent(bone, false);
            t->SetLocalScale({e->Scale, e->Scale, e->Scale});
            t->SetLocalPosition({0, 0, 0});
            t->SetLocalRotation(engine::Quaternion::Identity());
            OVGlobal::SetToLayer(part, bone->GetGameObject()->GetLayer());
            // Only the two weapons keep the identity rotation set above; the other attach parts
            // get fixed angles instead.
            if (type != OVAvatarPartType::Weapon && type != OVAvatarPartType::LWeapon)
                t->SetLocalEulerAngles({-90, 90, 0});
        }
        // PrepareInstance left the instance inactive; this is the point where the part appears.
        part->SetActive(true);
        // The part's own clip player; the actor's animation driver takes it over from here.
        if (actor->ActorAnimation) {
            engine::Animation* anim = part->GetComponent<engine::Animation>();
            // Stored even when null, so a part without clips replaces the player of the part worn
            // before it.
            m_PartAnimations[static_cast<std::size_t>(type)] = anim;
            actor->ActorAnimation->SetPartAnimation(type, anim);
        }
        if (actor->IsUIActor())
            if (engine::Renderer* r = e->Renderer.Get()) {
                r->shadowCastingMode = 0;
                r->lightProbeUsage = 1;
                r->receiveShadows = false;
                r->reflectionProbeUsage = 0;
            }
    }
    // Cleared for parts without an instance as well, such as one taken off or one whose load
    // failed, so they don't count as changed at the next attach.
    for (OVAvatarPartType type : AttachParts) Element(type)->NeedUpdate = false;
    if (!HairFailed()) EnableSkinnedRenderers(true);
    actor->RestoreCombineRendererMaterialProperty();
    actor->RefreshAvatarObject();
}

engine::Animation* OVAvatar::PartAnimation(OVAvatarPartType type) const {
    const int i = static_cast<int>(type);
    return i >= 0 && i < PartCount ? m_PartAnimations[static_cast<std::size_t>(i)].Get() : nullptr;
}

// Forgets the file names along with the instances. The root renderer still holds the last combined
// mesh, which is why the skinned renderers are switched off.
void OVAvatar::Reset() {
    m_NeedChange = m_NeedAttach = false;
    for (auto& e : m_Elements) e->Release();
    EnableSkinnedRenderers(false);
}

// Drops instances and loads but keeps the file names and custom colours, so Reload can build the
// same look again.
void OVAvatar::ResetModel() {
    m_NeedChange = m_NeedAttach = false;
    for (auto& e : m_Elements) e->ResetModel();
}

void OVAvatar::Reload() {
    m_NeedChange = m_NeedAttach = false;
    for (auto& e : m_Elements) {
        if (!e->ModelFile().empty()) {
            // Both mesh parts ask for a combine, so a hair reloaded without armour is shown too.
            if (IsCombinedPart(e->AvatarType))
                m_NeedChange = true;
            else
                m_NeedAttach = true;
        }
        // Passing true keeps the custom colours. An element without a file requests nothing.
        e->Load(true);
    }
}

// The order is needed: giving instances back restores their materials, and switching off the
// renderers looks up the model, and both go through the actor that SetPlayer then clears.
void OVAvatar::Release() {
    Reset();
    SetPlayer(nullptr);
}

engine::Transform* OVAvatar::GetAttachBone(OVAvatarPartType type) const {
    engine::GameObject* model = m_Actor ? m_Actor->ActorObject.Get() : nullptr;
    if (!model) return nullptr;
    return model->GetTransform()->Find(BonePath(type));
}

engine::Transform* OVAvatar::GetAttachTransform(OVAvatarPartType type) const {
    engine::Transform* bone = GetAttachBone(type);
    if (!bone) return nullptr;
    // Ornament and hair share the head bone, so they are told apart by the prefix of the child's
    // name; the first such child is returned.
    switch (type) {
        case OVAvatarPartType::Weapon:
            return bone->Find("weapon");
        case OVAvatarPartType::Ornament:
            return ChildStartingWith(bone, "facial_");
        case OVAvatarPartType::Hair:
            return ChildStartingWith(bone, "hair_");
        default:
            return nullptr;
    }
}

void OVAvatar::SetAvatarVisible(OVAvatarPartType part, bool visible) {
    OVAvatarElement* e = Element(part);
    if (!e || part == OVAvatarPartType::Max) return;
    // Acts on the present instance only and is not remembered: a part loaded later starts inactive
    // and is shown by the next attach.
    if (engine::GameObject* go = e->ElementObject.Get()) go->SetActive(visible);
}

void OVAvatar::SetActorShader() {
    for (auto& e : m_Elements) e->SetActorShader();
}
void OVAvatar::SetRenderOutline() {
    for (auto& e : m_Elements) e->SetRenderOutline();
}
void OVAvatar::SetRenderGray() {
    for (auto& e : m_Elements) e->SetRenderGray();
}

void OVAvatar::LogInfo() const {
    std::string line;
    for (auto& e : m_Elements) {
        engine::GameObject* go = e->ElementObject.Get();
        line += std::string("Part : ") + OVAvatarPartTypeName(e->AvatarType) + ", ModelFile : " + e->ModelFile() +
                ", GameObject : " + (go ? go->GetName() : std::string("null")) + "; ";
    }
    OVLogManager::Instance().LogInfo(line);
}

bool OVAvatar::Destroy(engine::GameObject* go, const std::string& modelFile) {
    // The pool files instances under their resource name, so one without a name can't be put back
    // and is destroyed with a warning.
    if (modelFile.empty() && go) {
        OVLogManager::Instance().LogWarn("PutGameObject exception : {0}", go->GetName());
        OVObjectNameManager::Destroy(go);
        return false;
    }
    // The pool is asked first; the instance is destroyed only if it refuses, so the caller must
    // drop its reference in either case.
    if (OVGameObjectPoolManager::Instance().PutGameObject(go, modelFile)) return false;
    OVObjectNameManager::Destroy(go);
    return true;
}
