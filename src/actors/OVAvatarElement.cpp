/*
 * Loads one part of an actor, prepares its instance and keeps its material in line with the actor.
 * Load takes an instance from the pool or requests the asset, and both paths meet in
 * PrepareInstance, which leaves the instance inactive for the avatar to combine or attach. A
 * failed request is followed by one for the backup model if there is one. Original material values
 * are recorded before overrides are written, so that an instance can be restored before it goes
 * back to the pool.
 */
#include "actors/OVAvatarElement.h"

#include "actors/OVActor.h"
#include "actors/OVActorBase.h"
#include "actors/OVAvatar.h"
#include "actors/OVAvatarInitManager.h"
#include "core/OVGlobal.h"
#include "core/OVLogManager.h"
#include "engine/math/Mathf.h"
#include "engine/scene/Transform.h"
#include "resources/OVAssetsManager.h"
#include "resources/OVGameObjectPoolManager.h"
#include "resources/OVObjectNameManager.h"

namespace {
// Dye indices run from 1 to 3 for callers, so index n uses entry n - 1 here and in m_CustomColor.
constexpr const char* kDyeColor[3] = {"_DyeColor1", "_DyeColor2", "_DyeColor3"};
constexpr const char* kRimColor = "_RimColor";
constexpr const char* kRimPower = "_RimPower";
constexpr const char* kRimIntensity = "_RimIntensity";
constexpr const char* kRimShadowCoef = "_RimShadowCoef";
}  // namespace

using engine::Mathf;

const char* OVAvatarPartTypeName(OVAvatarPartType type) {
    static constexpr const char* kNames[] = {"Weapon", "Armour",  "Hair",  "Face", "Ornament",
                                             "Back",   "LWeapon", "Carry", "Max"};
    const int i = static_cast<int>(type);
    // Index 8, "Max", is accepted too; anything outside 0 to 8 gives an empty string, so the
    // result can be appended to text without a null check.
    return i >= 0 && i <= 8 ? kNames[i] : "";
}

// The callbacks are built once and kept as members because RemoveLoad must hand the same ones back
// to cancel a request. They capture this, so a pending load has to be cancelled before the element
// is destroyed.
OVAvatarElement::OVAvatarElement(OVActorBase* actor, OVAvatarPartType type) : Actor(actor), AvatarType(type) {
    m_LoadedAction =
        LoadAction([this](const AssetObject& o, const std::string& n, AssetType t) { LoadedAction(o, n, t); });
    m_LoadFailedAction = ::LoadFailedAction(
        [this](LoadFailedReason r, const std::string& n, AssetType t) { LoadFailedAction(r, n, t); });
    m_LoadBackupFailedAction = ::LoadFailedAction(
        [this](LoadFailedReason r, const std::string& n, AssetType t) { LoadBackupFailedAction(r, n, t); });
}

// The owner releases its avatar (and so every element's load and instance) before it goes.
OVAvatarElement::~OVAvatarElement() { RemoveLoad(); }

bool OVAvatarElement::IsCombinePart() const { return OVAvatar::IsCombinedPart(AvatarType); }

bool OVAvatarElement::Add(const std::string& filename, float scale) {
    if (filename == m_ModelFile) return false;
    // Taking a part off gives its instance back at once, whereas a change to another file keeps
    // the old instance until the new one has arrived.
    if (filename.empty()) Remove();
    // Stored before the actor is checked, so a file chosen while the actor is shielded is known to
    // a later reload.
    m_ModelFile = filename;
    if (!Actor || Actor->IsShield) return false;
    Scale = scale;
    Load(false);
    return true;
}

void OVAvatarElement::Load(bool bReload) {
    // Raised before the check for an empty file, so it is set even when nothing is loaded;
    // AttachElements clears it.
    NeedUpdate = true;
    // Custom colours belong to the model they were chosen for: a new file starts without them, a
    // reload keeps them.
    if (!bReload) m_CustomColor = {ClearColor, ClearColor, ClearColor};
    if (m_ModelFile.empty()) return;
    // Cancels the earlier request first, so that its answer can't put the previous file's model in
    // place of this one.
    RemoveLoad();
    m_UseBackupModel = false;
    const bool playerFace = AvatarType == OVAvatarPartType::Face && Actor &&
                            (Actor->Type == EActorType::Main || Actor->Type == EActorType::Player);
    engine::GameObject* pooled = OVGameObjectPoolManager::Instance().GetGameObject(
        m_ModelFile, playerFace ? EUseFrequency::High : EUseFrequency::Low);
    if (pooled) {
        // The old instance must go before ElementObject is overwritten, since that is where
        // GiveBackInstance finds it.
        GiveBackInstance();
        ElementObject = pooled;
        m_ElementObjectName = m_ModelFile;
        PrepareInstance(true);
        return;
    }
    // Set before the request because the answer may come inside the call and clear it; set
    // afterwards, the element would count as loading for ever.
    m_Loading = true;
    // If the count is 4 here and still 4 after the call, the request is pending and its id is kept
    // for cancelling. If it has become 5, a callback has already run, and writing the id would
    // overwrite what that callback stored.
    const std::uint32_t answers = m_AnswerCount;
    const std::uint32_t id =
        OVAssetsManager::Instance().LoadAvatar(m_ModelFile, m_LoadedAction, AssetType::Actor, m_LoadFailedAction);
    // Answered inside the request: the answer has stored what it wanted (a backup's task id).
    if (m_AnswerCount == answers) m_LoadTaskId = id;
}

void OVAvatarElement::GiveBackInstance() {
    engine::GameObject* go = ElementObject.Get();
    if (!go) return;
    // Restores the material while instance, renderer and actor can still be reached; otherwise a
    // pooled instance would carry this actor's overrides to its next user.
    ClearMaterialProperty();
    // Uses the name stored with the instance and not m_ModelFile, which Add has already changed to
    // the new file by now.
    OVAvatar::Destroy(go, m_ElementObjectName);
    ElementObject.Reset();
    m_ElementObjectName.clear();
}

void OVAvatarElement::FindRenderer() {
    Renderer.Reset();
    engine::GameObject* go = ElementObject.Get();
    if (!go) return;
    // Inactive objects count: prepared instances stay inactive until they are attached.
    engine::Renderer* r = go->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    if (!r) r = go->GetComponentInChildren<engine::MeshRenderer>(true);
    Renderer = r;
}

void OVAvatarElement::LoadedAction(const AssetObject& obj, const std::string& name, AssetType assetType) {
    ++m_AnswerCount;
    m_LoadTaskId = 0;
    if (obj) {
        // Only a successful answer replaces the old instance; with a null object it stays as it
        // is.
        GiveBackInstance();
        auto* made = dynamic_cast<engine::GameObject*>(OVObjectNameManager::Instantiate(name, obj.get(), assetType));
        ElementObject = made;
        m_ElementObjectName = ModelFile();
        FindRenderer();
        if (engine::Renderer* r = Renderer.Get()) {
            if (auto mat = r->material()) {
                // The colours are read from the fresh instance before PrepareInstance dyes it.
                // They are recorded under the model file so that a pooled instance, which may
                // still carry someone's dye, can be set back to them.
                if (mat->HasProperty(kDyeColor[0])) {
                    auto init = std::make_shared<OVAvatarInit>();
                    init->ClothColor = mat->GetColor(kDyeColor[0]);
                    init->PantsColor = mat->GetColor(kDyeColor[1]);
                    init->ShoesColor = mat->GetColor(kDyeColor[2]);
                    OVAvatarInitManager::Instance().AddAvatarInit(ModelFile(), init);
                }
                // These are the starting points SetRimColorParam blends from, so they are read
                // before a flash can change them.
                if (mat->HasProperty(kRimColor)) m_InitRimColor = mat->GetColor(kRimColor);
                if (mat->HasProperty(kRimPower)) m_InitRimPower = mat->GetFloat(kRimPower);
                if (mat->HasProperty(kRimIntensity)) m_InitRimIntensity = mat->GetFloat(kRimIntensity);
                if (mat->HasProperty(kRimShadowCoef)) m_InitRimShadowCoef = mat->GetFloat(kRimShadowCoef);
            }
        }
        PrepareInstance(false);
    }
    m_Loading = false;
}

// Tries the backup model once. Its request carries a different failure callback, so a backup that
// fails as well ends the load and doesn't start another.
void OVAvatarElement::LoadFailedAction(LoadFailedReason, const std::string&, AssetType) {
    ++m_AnswerCount;
    m_LoadTaskId = 0;
    m_Loading = false;
    if (m_BackupModelFile.empty()) return;
    // Tells RemoveLoad which failure callback the pending request was made with.
    m_UseBackupModel = true;
    m_Loading = true;
    const std::uint32_t answers = m_AnswerCount;
    const std::uint32_t id = OVAssetsManager::Instance().LoadAvatar(m_BackupModelFile, m_LoadedAction, AssetType::Actor,
                                                                    m_LoadBackupFailedAction);
    if (m_AnswerCount == answers) m_LoadTaskId = id;
}

void OVAvatarElement::LoadBackupFailedAction(LoadFailedReason, const std::string&, AssetType) {
    ++m_AnswerCount;
    m_LoadTaskId = 0;
    m_UseBackupModel = false;
    m_Loading = false;
}

// Common end of the pooled and the loaded path. The renderer is looked up first because the
// shader, outline and override steps all reach the material through it.
void OVAvatarElement::PrepareInstance(bool pooled) {
    engine::GameObject* go = ElementObject.Get();
    if (!go) return;
    engine::Object::DontDestroyOnLoad(go);
    go->SetActive(false);
    FindRenderer();
    SetActorShader();
    if (engine::Renderer* r = Renderer.Get()) {
        if (auto mat = r->material()) {
            ColorMaterial = mat;
            mat->SetInt("_IsUIActor", Actor && Actor->IsUIActor() ? 1 : 0);
            // A fresh instance still has its own dye colours, so only a pooled one is set back to
            // the recorded ones, and only if a record exists. Shaders with "NoReplace_" in their
            // name are kept.
            if (pooled) {
                if (auto init = OVAvatarInitManager::Instance().GetAvatarInit(ModelFile())) {
                    if (mat->shaderName.find("NoReplace_") == std::string::npos && Actor)
                        if (auto shader = Actor->ActorShader()) mat->SetShader(shader);
                    mat->SetColor(kDyeColor[0], init->ClothColor);
                    mat->SetColor(kDyeColor[1], init->PantsColor);
                    mat->SetColor(kDyeColor[2], init->ShoesColor);
                }
            }
            // Applies dyes chosen before the instance existed: i = 2 takes colors[1] and writes
            // _DyeColor2. This comes after the recorded colours, so the custom ones win; entries
            // not chosen hold ClearColor and are written as well.
            if (mat->shaderName.find("Custom/Actor/Kestrin_DyeColor") != std::string::npos) {
                const auto colors = m_CustomColor;
                for (int i = 1; i <= 3; ++i) ChangeAvatarColor(i, colors[static_cast<std::size_t>(i - 1)]);
            }
            if (mat->HasProperty("_AddColor")) mat->SetColor("_AddColor", OVActorBase::BlackColor);
        }
    }
    SetRenderOutline();
    SetMaterialProperty();
    ExternalAction();
}

void OVAvatarElement::Remove() {
    // The qualified call runs this class's version even if a derived kind overrides ResetModel,
    // while Release leaves the choice to the object.
    OVAvatarElement::ResetModel();
    m_ModelFile.clear();
    m_BackupModelFile.clear();
    m_CustomColor = {ClearColor, ClearColor, ClearColor};
}

void OVAvatarElement::Release() {
    ResetModel();
    m_ModelFile.clear();
    m_BackupModelFile.clear();
    m_CustomColor = {ClearColor, ClearColor, ClearColor};
}

void OVAvatarElement::ResetModel() {
    RemoveLoad();
    m_UseBackupModel = false;
    if (engine::GameObject* go = ElementObject.Get()) {
        // Detached first, so that an instance kept by the pool doesn't stay below this actor's
        // model.
        go->GetTransform()->SetParent(nullptr);
        ClearMaterialProperty();
        OVAvatar::Destroy(go, m_ElementObjectName);
    }
    ElementObject.Reset();
    m_ElementObjectName.clear();
    NeedUpdate = false;
    Renderer.Reset();
    ColorMaterial.reset();
    // The custom colours stay, so a part loaded again (un-shielding) is dyed as before.
}

void OVAvatarElement::RemoveLoad() {
    if (m_LoadTaskId != 0) {
        // Must run before m_UseBackupModel is cleared, since the flag selects the failure callback
        // that belongs to the pending request.
        OVAssetsManager::Instance().RemoveLoad(m_LoadTaskId, m_LoadedAction, LoadMultiAction{},
                                               m_UseBackupModel ? m_LoadBackupFailedAction : m_LoadFailedAction);
        m_LoadTaskId = 0;
    }
    m_UseBackupModel = false;
    m_Loading = false;
}

void OVAvatarElement::ChangeAvatarColor(int index, const Color& color) {
    if (index < 1 || index > 3) return;
    // Stored even when there is no material yet; PrepareInstance applies it when the instance
    // arrives, provided its shader takes dyes.
    m_CustomColor[static_cast<std::size_t>(index - 1)] = color;
    if (ColorMaterial) ColorMaterial->SetColor(kDyeColor[index - 1], color);
}

// Null without an instance, an actor or a renderer, so callers that get a material may use Actor
// without a check of their own.
engine::Material* OVAvatarElement::WorkMaterial() const {
    if (!ElementObject || !Actor) return nullptr;
    engine::Renderer* r = Renderer.Get();
    // The renderer's own copy: the bundle's material is shared by every instance of the part.
    return r ? r->material().get() : nullptr;
}

void OVAvatarElement::SetActorShader() {
    engine::Material* m = WorkMaterial();
    if (!m) return;
    // Only these two exact shader names are exchanged for the actor's shader; parts with another
    // shader keep it.
    if (m->shaderName == "Custom/Actor/Kestrin_DyeColor" || m->shaderName == "Custom/Actor/Kestrin_DyeColor_Role")
        if (auto shader = Actor->ActorShader()) m->SetShader(shader);
}

void OVAvatarElement::SetRenderOutline() {
    engine::Material* m = WorkMaterial();
    // The outline is switched by turning the "Always" pass on or off, and only for shaders known
    // as actor shaders.
    if (m && OVGlobal::IsActorShaderName(m->shaderName)) m->SetShaderPassEnabled("Always", Actor->RenderActorOutline());
}

void OVAvatarElement::SetRenderGray() {
    engine::Material* m = WorkMaterial();
    if (m && dynamic_cast<OVActor*>(Actor)) m->SetFloat("_UseGray", Actor->RenderGray() ? 1.0f : 0.0f);
}

void OVAvatarElement::SetMaterialProperty() {
    // The saved originals belong to the previous instance and must go first, because the setters
    // never overwrite a saved value.
    m_InitMaterialColor.clear();
    m_InitMaterialFloat.clear();
    m_InitMaterialVector.clear();
    // Combined parts take no overrides here, and the setters and clearers below leave them out as
    // well.
    if (IsCombinePart() || !Actor) return;
    for (const auto& [n, v] : Actor->MaterialColor()) SetMaterialColor(n, v);
    for (const auto& [n, v] : Actor->MaterialFloat()) SetMaterialFloat(n, v);
    for (const auto& [n, v] : Actor->MaterialVector()) SetMaterialVector(n, v);
}

void OVAvatarElement::SetMaterialColor(const std::string& name, const Color& color) {
    if (name.empty() || IsCombinePart()) return;
    engine::Material* m = WorkMaterial();
    if (!m || !m->HasProperty(name)) return;
    // Saves the original only on the first override of a name; later calls leave the saved colour
    // alone.
    m_InitMaterialColor.try_emplace(name, m->GetColor(name));
    m->SetColor(name, color);
}

void OVAvatarElement::SetMaterialFloat(const std::string& name, float value) {
    if (name.empty() || IsCombinePart()) return;
    engine::Material* m = WorkMaterial();
    if (!m || !m->HasProperty(name)) return;
    // With an original of 0.2, setting 0.5 and then 0.8 keeps 0.2 as the saved value, so clearing
    // returns to 0.2 and not to 0.5.
    m_InitMaterialFloat.try_emplace(name, m->GetFloat(name));
    m->SetFloat(name, value);
}

void OVAvatarElement::SetMaterialVector(const std::string& name, const Vector4& value) {
    if (name.empty() || IsCombinePart()) return;
    engine::Material* m = WorkMaterial();
    if (!m || !m->HasProperty(name)) return;
    m_InitMaterialVector.try_emplace(name, m->GetVector(name));
    m->SetVector(name, value);
}

void OVAvatarElement::ClearMaterialColor(const std::string& name) {
    if (name.empty() || IsCombinePart()) return;
    engine::Material* m = WorkMaterial();
    if (!m || !m->HasProperty(name)) return;
    auto it = m_InitMaterialColor.find(name);
    // A property the material has but that was not overridden on this instance has no saved value;
    // it is logged and left unchanged.
    if (it == m_InitMaterialColor.end()) {
        OVLogManager::Instance().LogError("ClearMaterialColor cant find init color. Name: " + name);
        return;
    }
    // The saved colour stays in the map, so the same name can be overridden and cleared again.
    m->SetColor(name, it->second);
}

void OVAvatarElement::ClearMaterialFloat(const std::string& name) {
    if (name.empty() || IsCombinePart()) return;
    engine::Material* m = WorkMaterial();
    if (!m || !m->HasProperty(name)) return;
    auto it = m_InitMaterialFloat.find(name);
    if (it == m_InitMaterialFloat.end()) {
        OVLogManager::Instance().LogError("ClearMaterialColor cant find init float. Name: " + name);
        return;
    }
    m->SetFloat(name, it->second);
}

void OVAvatarElement::ClearMaterialVector(const std::string& name) {
    if (name.empty() || IsCombinePart()) return;
    engine::Material* m = WorkMaterial();
    if (!m || !m->HasProperty(name)) return;
    auto it = m_InitMaterialVector.find(name);
    if (it == m_InitMaterialVector.end()) {
        OVLogManager::Instance().LogError("ClearMaterialColor cant find init vector. Name: " + name);
        return;
    }
    m->SetVector(name, it->second);
}

// Puts each saved original back through the clearers, which do nothing without a live instance,
// renderer and actor, so it has to run before any of these is dropped. The records themselves
// remain until SetMaterialProperty empties them for the next instance.
void OVAvatarElement::ClearMaterialProperty() {
    std::vector<std::string> names;
    for (const auto& [n, v] : m_InitMaterialColor) names.push_back(n);
    for (const std::string& n : names) ClearMaterialColor(n);
    names.clear();
    for (const auto& [n, v] : m_InitMaterialFloat) names.push_back(n);
    for (const std::string& n : names) ClearMaterialFloat(n);
    names.clear();
    for (const auto& [n, v] : m_InitMaterialVector) names.push_back(n);
    for (const std::string& n : names) ClearMaterialVector(n);
}

// Blends each rim value from the material's initial one to the actor's flash target, with a
// separate weight for colour, power, intensity and shadow. Weight 0 gives the initial value and 1
// the target, and weights are not clamped: from power 2 to target 6, 0.25 gives 3 and 1.5 gives 8.
// Since the start is the saved value and not the current one, repeated calls don't add up, and
// weight 0 ends the flash.
void OVAvatarElement::SetRimColorParam(float cw, float pw, float iw, float sw) {
    engine::Material* m = WorkMaterial();
    if (!m) return;
    const Color& target = Actor->FlashRimColor();
    if (m->HasProperty(kRimColor))
        m->SetColor(kRimColor, {Mathf::LerpUnclamped(m_InitRimColor[0], target[0], cw),
                                Mathf::LerpUnclamped(m_InitRimColor[1], target[1], cw),
                                Mathf::LerpUnclamped(m_InitRimColor[2], target[2], cw),
                                Mathf::LerpUnclamped(m_InitRimColor[3], target[3], cw)});
    if (m->HasProperty(kRimPower))
        m->SetFloat(kRimPower, Mathf::LerpUnclamped(m_InitRimPower, Actor->FlashRimColorPower(), pw));
    if (m->HasProperty(kRimIntensity))
        m->SetFloat(kRimIntensity, Mathf::LerpUnclamped(m_InitRimIntensity, Actor->FlashRimColorIntensity(), iw));
    if (m->HasProperty(kRimShadowCoef))
        m->SetFloat(kRimShadowCoef, Mathf::LerpUnclamped(m_InitRimShadowCoef, Actor->FlashRimColorShadowCoef(), sw));
}
