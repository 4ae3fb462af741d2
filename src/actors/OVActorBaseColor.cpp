// The actor's colour mechanisms: the additive tint stack, the rim-light flash, the named
// material overrides with the values they replaced, the actor shader and the outline pass. All
// of them reach the model's skinned mesh renderer and the avatar's attach parts alike.

#include <cmath>

#include "actors/OVActorBase.h"
#include "core/OVGlobal.h"
#include "core/OVInternalConfig.h"
#include "core/OVSettings.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"
#include "resources/OVAssetsManager.h"

namespace {

constexpr const char* kAddColor = "_AddColor";
constexpr const char* kRimColor = "_RimColor";
constexpr const char* kRimPower = "_RimPower";
constexpr const char* kRimIntensity = "_RimIntensity";
constexpr const char* kRimShadowCoef = "_RimShadowCoef";
constexpr const char* kOutlinePass = "Always";

// Blends all four channels, alpha included, without clamping t, so a weight above 1 overshoots:
// from 0.2 to 0.6 with t = 1.5 gives 0.8.
OVActorBase::Color Lerp(const OVActorBase::Color& a, const OVActorBase::Color& b, float t) {
    using engine::Mathf;
    return {Mathf::LerpUnclamped(a[0], b[0], t), Mathf::LerpUnclamped(a[1], b[1], t),
            Mathf::LerpUnclamped(a[2], b[2], t), Mathf::LerpUnclamped(a[3], b[3], t)};
}

bool IsDyeActorShaderName(const std::string& name) {
    return name == "Custom/Actor/Kestrin_DyeColor" || name == "Custom/Actor/Kestrin_DyeColor_Role";
}

// The attach parts that exist, in the order every actor-wide change visits them.
template <class F>
void ForEachAttachPart(OVAvatar* avatar, F&& f) {
    if (!avatar) return;
    for (OVAvatarPartType type : OVAvatar::AttachParts)
        if (OVAvatarElement* e = avatar->Element(type)) f(*e);
}

// A keyframe weight of the internal configuration; a missing entry weighs 0.
float Weight(const std::vector<float>& list, int i) {
    // The weight lists may be shorter than RimColorCount, so an index past the end of one list
    // must read as 0 instead of running off the vector.
    return i >= 0 && static_cast<std::size_t>(i) < list.size() ? list[static_cast<std::size_t>(i)] : 0.0f;
}

}  // namespace

// ---- additive colour ---------------------------------------------------------------------------

std::int32_t OVActorBase::SetAddColor(const Color& color, float duration, float timeToTop) {
    // A dead actor takes no new tint, and the caller gets 0 instead of an id that ClearAddColor
    // could use.
    if (IsDead()) return 0;
    ++m_ColorInfoIDCounter;
    // The entry is only stored here. Nothing reaches a material until UpdateAddColor next runs and
    // finds this entry to be the newest.
    AddColorInfos.push_back({m_ColorInfoIDCounter, color, engine::Time::time(), duration, timeToTop});
    return m_ColorInfoIDCounter;
}

// Only the list changes here. The tint stays on the materials until the next UpdateAddColor, which
// moves to the newest remaining entry, or paints black when the list is empty. An unknown id
// changes nothing.
void OVActorBase::ClearAddColor(std::int32_t id) {
    auto it =
        std::find_if(AddColorInfos.begin(), AddColorInfos.end(), [&](const AddColorInfo& i) { return i.ID == id; });
    if (it != AddColorInfos.end()) AddColorInfos.erase(it);
}

void OVActorBase::ClearAddColor() {
    AddColorInfos.clear();
    // The current entry is reset together with the list, because a leftover ID of 1 or more would
    // make UpdateAddColor paint black a second time.
    m_CurColorInfo = AddColorInfo{};
    m_CurColorFull = false;
    PaintAddColor(BlackColor);
}

// Paints black and nothing more: the entries, their start times and the current-tint state stay as
// they were.
void OVActorBase::ClearAddColorForRefreshAvatar() { PaintAddColor(BlackColor); }

// Writes one colour by three routes: MeshMaterials, the renderer's shared materials and the colour
// material of each attach part. The last two are asked for the property first. A material reached
// by two routes just receives the same value twice.
void OVActorBase::PaintAddColor(const Color& color) {
    for (auto& m : MeshMaterials)
        if (m) m->SetColor(kAddColor, color);
    if (engine::SkinnedMeshRenderer* smr = SkinnedMeshRenderer.Get())
        for (auto& m : smr->sharedMaterials())
            if (m && m->HasProperty(kAddColor)) m->SetColor(kAddColor, color);
    ForEachAttachPart(Avatar.get(), [&](OVAvatarElement& e) {
        if (e.ColorMaterial && e.ColorMaterial->HasProperty(kAddColor)) e.ColorMaterial->SetColor(kAddColor, color);
    });
}

void OVActorBase::UpdateAddColor() {
    if (AddColorInfos.empty()) {
        // An ID of 1 or more means a tint was painted earlier. Black is painted once and the ID
        // goes back to its default, so later calls with an empty list leave the materials alone.
        if (m_CurColorInfo.ID >= 1) {
            m_CurColorInfo = AddColorInfo{};
            m_CurColorFull = false;
            PaintAddColor(BlackColor);
        }
        return;
    }
    const float now = engine::Time::time();
    AddColorInfo chosen;
    bool found = false;
    // Walks from the back so that erasing entry k shifts only entries already visited. The test
    // comes before the decrement takes effect in the body, so the unsigned index handles 0
    // correctly.
    for (std::size_t k = AddColorInfos.size(); k-- > 0;) {
        // A copy, because the erase below would invalidate a reference while the entry may still
        // be chosen.
        const AddColorInfo entry = AddColorInfos[k];
        // A duration of 0 or less never expires; such a tint lasts until one of the ClearAddColor
        // calls removes it. At an age exactly equal to the duration the entry still stays.
        if (entry.Duration > 0 && now - entry.StartTime > entry.Duration)
            AddColorInfos.erase(AddColorInfos.begin() + static_cast<std::ptrdiff_t>(k));
        // Strictly newer wins, so among equal start times the last pushed (met first) stays; an
        // entry removed just now may still be painted this once. The first entry met is taken
        // whatever its start time, so a tint pushed at game time 0 is painted too.
        if (!found || entry.StartTime > chosen.StartTime) {
            chosen = entry;
            found = true;
        }
    }
    const float age = now - chosen.StartTime;
    // Skipped only once the full tint is on: a frame that jumps past the end of the fade-in
    // still paints the full colour once instead of leaving the tint part-way.
    if (found && chosen.ID == m_CurColorInfo.ID && age > chosen.TimeToTop && m_CurColorFull) return;
    m_CurColorInfo = found ? chosen : AddColorInfo{};
    Color paint = m_CurColorInfo.AddColor;
    m_CurColorFull = true;
    // The fade-in starts from all zeros, alpha included, and not from the tint it replaces. With
    // TimeToTop 0.5 and age 0.2 the paint is 0.4 of the colour. A TimeToTop of 0 skips this
    // branch, so the division never sees it.
    if (found && age < chosen.TimeToTop) {
        paint = Lerp(Color{0, 0, 0, 0}, chosen.AddColor, age / chosen.TimeToTop);
        m_CurColorFull = false;
    }
    PaintAddColor(paint);
}

// ---- rim flash ---------------------------------------------------------------------------------

void OVActorBase::StartRimColorFlash(const Color& color, float power, float intensity, float shadowCoef,
                                     float duration) {
    if (IsDead()) return;
    // A new flash overwrites one still running and restarts its clock. The materials keep their
    // present values until the next _UpdateRimColor.
    m_FlashRimColor = color;
    m_FlashRimColorPower = power;
    m_FlashRimColorIntensity = intensity;
    m_FlashRimColorShadowCoef = shadowCoef;
    m_FlashRimColorDuration = duration;
    m_FlashRimColorStartTime = engine::Time::time();
    m_FlashingRimColor = true;
}

void OVActorBase::StopRimColorFlash() {
    m_FlashRimColor = BlackColor;
    m_FlashRimColorPower = m_FlashRimColorIntensity = m_FlashRimColorShadowCoef = 0;
    m_FlashRimColorDuration = m_FlashRimColorStartTime = 0;
    m_FlashingRimColor = false;
    // Weight 0 writes back the values InitRimColor recorded, whatever the flash fields hold, so
    // clearing those fields first does no harm.
    _SetRimColorParam(0, 0, 0, 0);
}

// Takes over a complete flash state, start time included, without the IsDead check of
// StartRimColorFlash. With startTime 9, duration 4 and the clock at 10, the next update continues
// a quarter of the way through.
void OVActorBase::SetFlashRimColor(const Color& color, float power, float intensity, float shadowCoef, float duration,
                                   float startTime, bool flashing) {
    m_FlashRimColor = color;
    m_FlashRimColorPower = power;
    m_FlashRimColorIntensity = intensity;
    m_FlashRimColorShadowCoef = shadowCoef;
    m_FlashRimColorDuration = duration;
    m_FlashRimColorStartTime = startTime;
    m_FlashingRimColor = flashing;
}

void OVActorBase::InitRimColor() {
    // One record per material index, so a material without rim values shifts nothing.
    m_InitRim.clear();
    // Records what the materials hold at this moment, so it has to run while they carry their own
    // rim values. Run in the middle of a flash, it would take the flash's values as the ones to
    // return to.
    engine::SkinnedMeshRenderer* smr = SkinnedMeshRenderer.Get();
    if (!smr) return;
    for (auto& m : smr->sharedMaterials()) {
        RimInit r;
        if (m) {
            if (m->HasProperty(kRimColor)) r.color = m->GetColor(kRimColor);
            if (m->HasProperty(kRimPower)) r.power = m->GetFloat(kRimPower);
            if (m->HasProperty(kRimIntensity)) r.intensity = m->GetFloat(kRimIntensity);
            if (m->HasProperty(kRimShadowCoef)) r.shadowCoef = m->GetFloat(kRimShadowCoef);
        }
        m_InitRim.push_back(r);
    }
}

void OVActorBase::_UpdateRimColor() {
    if (!m_FlashingRimColor) return;
    const float elapsed = engine::Time::time() - m_FlashRimColorStartTime;
    // A flash started with duration 0 ends on its first update, before the division below. An
    // elapsed time equal to the duration also counts as finished.
    if (!(m_FlashRimColorDuration > elapsed)) {
        m_FlashingRimColor = false;
        m_FlashRimColorStartTime = 0;
        _SetRimColorParam(0, 0, 0, 0);
        return;
    }
    const OVInternalConfig& cfg = OVInternalConfig::Instance();
    // Without a keyframe the flash weighs 0 (the materials' own values) throughout.
    if (cfg.RimColorCount < 1) {
        _SetRimColorParam(0, 0, 0, 0);
        return;
    }
    // Maps the elapsed time onto keyframe positions 0 to RimColorCount - 1. With 5 keyframes,
    // duration 2 and elapsed 0.75, t is 1.5: halfway between keyframes 1 and 2. A single keyframe
    // keeps t at 0.
    const float t = elapsed / m_FlashRimColorDuration * static_cast<float>(cfg.RimColorCount - 1);
    const int i0 = static_cast<int>(std::floor(t));
    // When t is a whole number, both indices are equal and f is 0, so that keyframe's weight is
    // used unchanged.
    const int i1 = static_cast<int>(std::ceil(t));
    const float f = t - static_cast<float>(i0);
    auto w = [&](const std::vector<float>& list) {
        return engine::Mathf::LerpUnclamped(Weight(list, i0), Weight(list, i1), f);
    };
    _SetRimColorParam(w(cfg.RimColorColor), w(cfg.RimColorPower), w(cfg.RimColorIntensity), w(cfg.RimColorShadowCoef));
}

// Each weight moves one rim value from the recorded one (0) to the flash's (1). With a recorded
// intensity of 2, a flash intensity of 6 and a weight of 0.5, the material gets 4. Blending from
// the record, not from the current value, keeps repeated calls from drifting.
void OVActorBase::_SetRimColorParam(float cw, float pw, float iw, float sw) {
    if (engine::SkinnedMeshRenderer* smr = SkinnedMeshRenderer.Get()) {
        const auto& mats = smr->sharedMaterials();
        // Records and materials are paired by position. Both bounds are needed because the
        // renderer's list can differ in length from the one InitRimColor saw; materials without a
        // record are left untouched.
        for (std::size_t i = 0; i < mats.size() && i < m_InitRim.size(); ++i) {
            engine::Material* m = mats[i].get();
            if (!m) continue;
            const RimInit& r = m_InitRim[i];
            if (r.color && m->HasProperty(kRimColor)) m->SetColor(kRimColor, Lerp(*r.color, m_FlashRimColor, cw));
            if (r.power && m->HasProperty(kRimPower))
                m->SetFloat(kRimPower, engine::Mathf::LerpUnclamped(*r.power, m_FlashRimColorPower, pw));
            if (r.intensity && m->HasProperty(kRimIntensity))
                m->SetFloat(kRimIntensity, engine::Mathf::LerpUnclamped(*r.intensity, m_FlashRimColorIntensity, iw));
            if (r.shadowCoef && m->HasProperty(kRimShadowCoef))
                m->SetFloat(kRimShadowCoef, engine::Mathf::LerpUnclamped(*r.shadowCoef, m_FlashRimColorShadowCoef, sw));
        }
    }
    // The parts are handed only the four weights, not this actor's flash colour, power, intensity
    // or shadow coefficient.
    ForEachAttachPart(Avatar.get(), [&](OVAvatarElement& e) { e.SetRimColorParam(cw, pw, iw, sw); });
}

void OVActorBase::_SetMaterialRimColor(engine::Material* mat, const Color& color, float power, float intensity,
                                       float shadowCoef) {
    // Writes the values as given, with no blending and no look at the recorded rim values.
    // Properties the material lacks are skipped.
    if (!mat) return;
    if (mat->HasProperty(kRimColor)) mat->SetColor(kRimColor, color);
    if (mat->HasProperty(kRimPower)) mat->SetFloat(kRimPower, power);
    if (mat->HasProperty(kRimIntensity)) mat->SetFloat(kRimIntensity, intensity);
    if (mat->HasProperty(kRimShadowCoef)) mat->SetFloat(kRimShadowCoef, shadowCoef);
}

// ---- material overrides ------------------------------------------------------------------------

template <class V, class Get, class Set>
void OVActorBase::ApplyOverride(PriorValues<V>& prior, const std::string& name, const V& value, Get get, Set set) {
    engine::SkinnedMeshRenderer* smr = SkinnedMeshRenderer.Get();
    if (!smr) return;
    const auto& mats = smr->sharedMaterials();
    for (std::size_t i = 0; i < mats.size(); ++i) {
        engine::Material* m = mats[i].get();
        if (!m || !m->HasProperty(name)) continue;
        // The list grows to this index, so material i keeps its own map even when an earlier
        // material lacks the property.
        if (prior.size() < i + 1) prior.resize(i + 1);
        // Remembers the value before the override is written, and only the first time for each
        // name. If 1 is overridden by 3 and then by 5, the map still holds 1, which is what a
        // restore must write.
        prior[i].try_emplace(name, get(*m));
        set(*m, value);
    }
}

// Writes the remembered values back but keeps them in the list, so a later override of the same
// name still has the first value to return to. A material with no remembered value for the name is
// skipped.
template <class V, class Set>
void OVActorBase::RestoreOverride(const PriorValues<V>& prior, const std::string& name, Set set) {
    engine::SkinnedMeshRenderer* smr = SkinnedMeshRenderer.Get();
    if (!smr) return;
    const auto& mats = smr->sharedMaterials();
    for (std::size_t i = 0; i < mats.size() && i < prior.size(); ++i) {
        engine::Material* m = mats[i].get();
        if (!m || !m->HasProperty(name)) continue;
        if (auto it = prior[i].find(name); it != prior[i].end()) set(*m, it->second);
    }
}

namespace {
const auto kGetColor = [](const engine::Material& m, const std::string& n) { return m.GetColor(n); };
}

void OVActorBase::SetMaterialColor(const std::string& name, const Color& color, bool bySetProperty) {
    if (name.empty()) return;
    // The request is stored even when there is no renderer yet, so SetMaterialProperty can apply
    // it later. That replay passes bySetProperty as true, since the value comes from this very
    // map.
    if (!bySetProperty) m_MaterialColor[name] = color;
    ApplyOverride(
        m_InitMaterialColor, name, color, [&](const engine::Material& m) { return kGetColor(m, name); },
        [&](engine::Material& m, const Color& v) { m.SetColor(name, v); });
    ForEachAttachPart(Avatar.get(), [&](OVAvatarElement& e) { e.SetMaterialColor(name, color); });
}

void OVActorBase::SetMaterialFloat(const std::string& name, float value, bool bySetProperty) {
    if (name.empty()) return;
    // The float map is separate from the colour and vector maps, so the same name may be held in
    // each of them independently.
    if (!bySetProperty) m_MaterialFloat[name] = value;
    ApplyOverride(
        m_InitMaterialFloat, name, value, [&](const engine::Material& m) { return m.GetFloat(name); },
        [&](engine::Material& m, float v) { m.SetFloat(name, v); });
    ForEachAttachPart(Avatar.get(), [&](OVAvatarElement& e) { e.SetMaterialFloat(name, value); });
}

void OVActorBase::SetMaterialVector(const std::string& name, const Vector4& value, bool bySetProperty) {
    if (name.empty()) return;
    if (!bySetProperty) m_MaterialVector[name] = value;
    ApplyOverride(
        m_InitMaterialVector, name, value, [&](const engine::Material& m) { return m.GetVector(name); },
        [&](engine::Material& m, const Vector4& v) { m.SetVector(name, v); });
    ForEachAttachPart(Avatar.get(), [&](OVAvatarElement& e) { e.SetMaterialVector(name, value); });
}

// Reports the override that was asked for, not what a material currently shows. On failure the
// output has already been set to BlackColor, so a caller that ignores the result does not read a
// stale value.
bool OVActorBase::GetMaterialColor(const std::string& name, Color& color) const {
    color = BlackColor;
    auto it = m_MaterialColor.find(name);
    if (name.empty() || it == m_MaterialColor.end()) return false;
    color = it->second;
    return true;
}

bool OVActorBase::GetMaterialFloat(const std::string& name, float& value) const {
    value = 0;
    auto it = m_MaterialFloat.find(name);
    if (name.empty() || it == m_MaterialFloat.end()) return false;
    value = it->second;
    return true;
}

bool OVActorBase::GetMaterialVector(const std::string& name, Vector4& value) const {
    value = {0, 0, 0, 0};
    auto it = m_MaterialVector.find(name);
    if (name.empty() || it == m_MaterialVector.end()) return false;
    value = it->second;
    return true;
}

void OVActorBase::ClearMaterialColor(const std::string& name) {
    if (name.empty()) return;
    // Dropping the request keeps SetMaterialProperty from bringing the override back. The name is
    // used again after the erase, so it must not be a reference to a key of this map.
    m_MaterialColor.erase(name);
    RestoreOverride(m_InitMaterialColor, name, [&](engine::Material& m, const Color& v) { m.SetColor(name, v); });
    ForEachAttachPart(Avatar.get(), [&](OVAvatarElement& e) { e.ClearMaterialColor(name); });
}

void OVActorBase::ClearMaterialFloat(const std::string& name) {
    if (name.empty()) return;
    m_MaterialFloat.erase(name);
    RestoreOverride(m_InitMaterialFloat, name, [&](engine::Material& m, float v) { m.SetFloat(name, v); });
    ForEachAttachPart(Avatar.get(), [&](OVAvatarElement& e) { e.ClearMaterialFloat(name); });
}

void OVActorBase::ClearMaterialVector(const std::string& name) {
    if (name.empty()) return;
    m_MaterialVector.erase(name);
    RestoreOverride(m_InitMaterialVector, name, [&](engine::Material& m, const Vector4& v) { m.SetVector(name, v); });
    ForEachAttachPart(Avatar.get(), [&](OVAvatarElement& e) { e.ClearMaterialVector(name); });
}

namespace {
// Every name remembered in any of the maps, each once, in map order.
template <class V>
std::vector<std::string> RememberedNames(const std::vector<std::map<std::string, V>>& prior) {
    std::vector<std::string> names;
    // Goes by material index, then by name within each map: maps holding {A, C} and {B, C} give A,
    // C, B.
    for (const auto& map : prior)
        for (const auto& [name, value] : map)
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    return names;
}
}  // namespace

void OVActorBase::ClearMaterialProperty() {
    // RememberedNames returns copies, so the names stay valid whatever the clearing calls do to
    // the maps.
    for (const std::string& n : RememberedNames(m_InitMaterialColor)) ClearMaterialColor(n);
    for (const std::string& n : RememberedNames(m_InitMaterialFloat)) ClearMaterialFloat(n);
    for (const std::string& n : RememberedNames(m_InitMaterialVector)) ClearMaterialVector(n);
    // Requests that no model material took have no remembered value, so the loops above miss them;
    // these clears drop them as well.
    m_MaterialColor.clear();
    m_MaterialFloat.clear();
    m_MaterialVector.clear();
}

// Forgets the remembered values without writing them back. Called while overrides are still on the
// same materials, it would make the next ApplyOverride remember an overridden value as the prior
// one.
void OVActorBase::InitMaterialValues() {
    m_InitMaterialColor.clear();
    m_InitMaterialFloat.clear();
    m_InitMaterialVector.clear();
}

void OVActorBase::SetMaterialProperty() {
    // Lists remembered for the previous materials must go first, since try_emplace would otherwise
    // keep their values for the new materials at the same indices.
    InitMaterialValues();
    for (const auto& [n, v] : m_MaterialColor) SetMaterialColor(n, v, true);
    for (const auto& [n, v] : m_MaterialFloat) SetMaterialFloat(n, v, true);
    for (const auto& [n, v] : m_MaterialVector) SetMaterialVector(n, v, true);
}

// Restores the model's renderer only. The requests, the remembered values and the attach parts are
// left as they are, so SetMaterialProperty can put the overrides back afterwards.
void OVActorBase::RestoreCombineRendererMaterialProperty() {
    for (const std::string& n : RememberedNames(m_InitMaterialColor))
        RestoreOverride(m_InitMaterialColor, n, [&](engine::Material& m, const Color& v) { m.SetColor(n, v); });
    for (const std::string& n : RememberedNames(m_InitMaterialFloat))
        RestoreOverride(m_InitMaterialFloat, n, [&](engine::Material& m, float v) { m.SetFloat(n, v); });
    for (const std::string& n : RememberedNames(m_InitMaterialVector))
        RestoreOverride(m_InitMaterialVector, n, [&](engine::Material& m, const Vector4& v) { m.SetVector(n, v); });
}

void OVActorBase::RefreshAvatarObject() {
    // The rim values are recorded before the overrides go on. In the other order, an override of a
    // rim property would be recorded as the material's own value.
    InitRimColor();
    SetMaterialProperty();
}

// ---- actor shader and outline ------------------------------------------------------------------

std::shared_ptr<engine::Shader> OVActorBase::ActorShader() const { return OVAssetsManager::Instance().ActorShader; }

bool OVActorBase::RenderActorOutline() const { return OVSettings::Instance().RenderActorOutline; }

namespace {
// The model's skinned mesh renderer: the first below the model (inactive included), or an empty
// one added to the model.
engine::SkinnedMeshRenderer* ModelSkinnedRenderer(engine::GameObject* go) {
    // The caller must pass a non-null object. The search may end in adding a component, so even a
    // lookup can change the model; the next call then finds that renderer.
    engine::SkinnedMeshRenderer* smr = go->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
    return smr ? smr : go->AddComponent<engine::SkinnedMeshRenderer>();
}
}  // namespace

void OVActorBase::SetActorShader() {
    // The avatar is handled before the checks below, so its parts get the call even when the model
    // object is absent.
    if (Avatar) Avatar->SetActorShader();
    engine::GameObject* go = ActorObject.Get();
    if (!go) return;
    std::shared_ptr<engine::Shader> shader = ActorShader();
    // A missing actor shader (no shader bundle yet) leaves the materials as they are.
    if (!shader) return;
    // Passing false limits this walk to active objects. Only materials whose shader has one of the
    // two dye names are switched; the others keep their shader.
    for (engine::Renderer* r : go->GetComponentsInChildren<engine::Renderer>(false))
        for (auto& m : r->sharedMaterials())
            if (m && IsDyeActorShaderName(m->shaderName)) m->SetShader(shader);
    // Covers a skinned renderer on an inactive object, which the walk above leaves out. A renderer
    // that was just added may have no material, hence the null test.
    if (engine::SkinnedMeshRenderer* smr = ModelSkinnedRenderer(go))
        if (auto m = smr->sharedMaterial(); m && IsDyeActorShaderName(m->shaderName)) m->SetShader(shader);
}

void OVActorBase::SetRenderActorOutline() {
    if (Avatar) Avatar->SetRenderOutline();
    engine::GameObject* go = ActorObject.Get();
    if (!go) return;
    // The setting is read once and written both ways, so calling this again after the setting
    // changes turns the pass on or off on the same materials.
    const bool on = RenderActorOutline();
    for (engine::Renderer* r : go->GetComponentsInChildren<engine::Renderer>(false))
        for (auto& m : r->sharedMaterials())
            if (m && OVGlobal::IsActorShaderName(m->shaderName)) m->SetShaderPassEnabled(kOutlinePass, on);
    if (engine::SkinnedMeshRenderer* smr = ModelSkinnedRenderer(go))
        if (auto m = smr->sharedMaterial(); m && OVGlobal::IsActorShaderName(m->shaderName))
            m->SetShaderPassEnabled(kOutlinePass, on);
}
