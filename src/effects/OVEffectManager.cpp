/*
 * Holds the table of effect records and the table of playing effects, and decides which requested
 * plays may start. Init fills the record table; a play finds its record there, passes the gates,
 * draws an instance id and stores a new effect in m_EffectMap. Update first clears out dead
 * effects and then steps the others, and LateUpdate makes a second pass. Effects taken out of the
 * live table go through Retire, which releases them and keeps them in memory while a walk is
 * running. Changes to that table raise m_Version. Callers hold instance ids and not pointers, so
 * an id whose effect has ended is simply not found.
 */
#include "effects/OVEffectManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <pugixml.hpp>

#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "core/OVLogManager.h"
#include "effects/OVBullet.h"
#include "effects/OVBulletManager.h"
#include "engine/io/BinaryReader.h"
#include "engine/io/BinaryWriter.h"
#include "engine/math/Mathf.h"
#include "engine/text/NumberFormat.h"
#include "resources/OVArchiveManager.h"
#include "resources/OVAssetsManager.h"
#include "script/OVLuaScripteManager.h"

namespace {

constexpr const char* kDataFile = "gameconfig/oveffect.data";
constexpr const char* kXmlFile = "gameconfig/oveffect.cfg";
constexpr const char* kTeamFunction = "OVTeam.isEffectCasterInTeam";
// Dead effects of one frame beyond which the live table is rebuilt instead of erased from.
constexpr std::size_t kRebuildAfter = 8;
// The fewest bytes an effect record takes (no shake, no sub-effects).
constexpr std::size_t kMinRecordBytes = 15;

std::uint32_t LocalPlayerId() { return OVActorMain::Instance().Id; }

}  // namespace

// Built on the first call, which C++ guarantees happens once even with several threads.
OVEffectManager& OVEffectManager::Instance() {
    static OVEffectManager s_instance;
    return s_instance;
}

// Gives the manager out under its service interface; the conversion needs the manager's full
// class, which this file includes.
OVEffectService& OVWorld::DefaultEffects() { return OVEffectManager::Instance(); }

// One decimal for each part: (1, 2.5, -3) reads "(1.0, 2.5, -3.0)". Used for the log lines of
// DumpCurrentEffect.
std::string OVEffectManager::VectorText(const engine::Vector3& v) {
    std::string text = "(";
    text.append(engine::NumberFormat::Format(v.x, "F1"));
    text.append(", ");
    text.append(engine::NumberFormat::Format(v.y, "F1"));
    text.append(", ");
    text.append(engine::NumberFormat::Format(v.z, "F1"));
    text.push_back(')');
    return text;
}

// ---------------------------------------------------------------- lifecycle

bool OVEffectManager::Init() {
    // The binary table is tried first and the XML is read only when that fails. Each loader
    // empties the table before it starts, so nothing from a failed binary load mixes with the XML
    // records.
    IsVisible = true;
    if (LoadFromData(OVArchiveManager::GetPath(kDataFile))) return true;
    return LoadFromXml(OVArchiveManager::GetPath(kXmlFile));
}

// Takes the effect by value, so the caller gives up its share. It should be out of m_EffectMap by
// now, so that code run by Release cannot find it there.
void OVEffectManager::Retire(EffectPtr effect) {
    if (!effect) return;
    effect->Release();
    // While a walk runs, its callback may still hold a reference to this very effect, for instance
    // one that stops itself in its own step. The graveyard keeps the object alive past that step;
    // outside a walk the effect can go at once.
    if (m_Walks > 0) m_Graveyard.push_back(std::move(effect));
}

// Dead effects are collected first and removed afterwards, because erasing during the loop would
// upset its iterators. An effect that dies during this frame's step stays in the table until the
// sweep of the next Update.
void OVEffectManager::Update() {
    removeEffects.clear();
    for (const auto& [id, effect] : m_EffectMap) {
        if (!effect || effect->Dead) removeEffects.push_back(id);
    }
    // Eight dead effects are still erased one at a time; the ninth switches to the rebuild.
    if (removeEffects.size() > kRebuildAfter) {
        // Erasing from the ordered table shifts everything behind the entry: with many dead
        // effects one pass that keeps the living is cheaper.
        auto old = std::move(m_EffectMap);
        // A moved-from container is valid but its contents are not specified, so it is cleared
        // before being filled again.
        m_EffectMap.clear();
        m_EffectMap.reserve(old.size() - removeEffects.size());
        for (auto it = old.begin(); it != old.end(); ++it) {
            EffectPtr& effect = it.value();
            if (!effect || effect->Dead) {
                Retire(std::move(effect));
            } else {
                // The living are put back in the order they had, so a rebuild gives the same
                // sequence as single erasures.
                m_EffectMap.emplace(it->first, std::move(effect));
            }
        }
        ++m_Version;
    } else {
        for (std::int32_t id : removeEffects) {
            // Looked up again by id, because releasing an earlier effect may already have taken
            // this one out of the table.
            auto it = m_EffectMap.find(id);
            if (it == m_EffectMap.end()) continue;
            // Moved out before the erase, so the effect outlives its table entry and is released
            // when the table no longer lists it.
            EffectPtr effect = std::move(it.value());
            m_EffectMap.erase(it);
            ++m_Version;
            Retire(std::move(effect));
        }
    }
    Walk(m_UpdateWalk, [this](OVEffect& e) {
        if (m_StepHook) {
            // The hook may stop or play effects, this one included: keep it alive for its step.
            m_StepHook(e);
        }
        e.Update();
    });
}

void OVEffectManager::LateUpdate() {
    Walk(m_LateWalk, [](OVEffect& e) { e.LateUpdate(); });
}

void OVEffectManager::ReleaseAll() {
    // The table is emptied before the first release, so whatever a Release calls finds no live
    // effects and cannot disturb this loop.
    auto live = std::move(m_EffectMap);
    m_EffectMap.clear();
    ++m_Version;
    for (auto& [id, effect] : live) Retire(effect);
}

void OVEffectManager::Release() { ReleaseAll(); }

// ---------------------------------------------------------------- configuration table

bool OVEffectManager::LoadFromData(const std::string& file) {
    // Cleared before the file is even opened: a failed load leaves an empty table, not the former
    // one.
    m_EffectDataMap.clear();
    const auto bytes = OVArchiveManager::LoadFile(file);
    if (!bytes) return false;
    engine::BinaryReader reader(*bytes);
    const std::int32_t count = reader.ReadInt32();
    if (reader.Failed()) return false;
    // The declared count is never trusted for space: each record must be there to be read.
    if (count > 0) {
        // The reservation is capped by what the remaining bytes could hold. With 150 bytes left, a
        // declared count of 1000000 reserves room for 10 records.
        m_EffectDataMap.reserve(
            std::min<std::size_t>(static_cast<std::size_t>(count), reader.Remaining() / kMinRecordBytes));
    }
    for (std::int32_t i = 0; i < count; ++i) {
        auto record = std::make_shared<OVEffectData>();
        // One unreadable record or repeated id rejects the whole file, since the stream has no
        // marks at which reading could pick up again. The XML loader is more lenient and skips
        // such a record.
        if (!record->Load(&reader) || m_EffectDataMap.contains(record->Id)) {
            m_EffectDataMap.clear();
            return false;
        }
        // The key is copied out first, so it does not depend on the pointer that is moved away in
        // the next line.
        const std::int32_t id = record->Id;
        m_EffectDataMap.emplace(id, std::move(record));
    }
    return true;
}

bool OVEffectManager::LoadFromXml(const std::string& file) {
    m_EffectDataMap.clear();
    if (file.empty()) return false;
    const std::string text = OVArchiveManager::LoadXMLString(file);
    // Empty text counts as a failed load, so a missing or blank file is reported to the caller
    // without a parse error in the log.
    if (text.empty()) return false;
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(text.data(), text.size());
    if (!parsed) {
        OVLogManager::Instance().LogError("OVEffectManager.LoadFromXml: cannot parse {0}: {1}", file,
                                          std::string(parsed.description()));
        return false;
    }
    // The root element may have any name; its direct children named "Effect" are read and others
    // are passed over.
    for (const pugi::xml_node& node : doc.document_element().children("Effect")) {
        auto record = std::make_shared<OVEffectData>();
        // A record that fails is skipped and the rest still load. One without a readable ID keeps
        // Id 0, so a second such record is dropped as a duplicate below.
        if (!record->Load(node)) continue;
        // The first record of an id wins.
        if (m_EffectDataMap.contains(record->Id)) continue;
        const std::int32_t id = record->Id;
        m_EffectDataMap.emplace(id, std::move(record));
    }
    return true;
}

// Everything is put together in memory first; a record that cannot be saved ends the call before
// any file is touched.
bool OVEffectManager::SaveToData(const std::string& file) const {
    engine::BinaryWriter writer;
    writer.WriteInt32(static_cast<std::int32_t>(m_EffectDataMap.size()));
    for (const auto& [id, record] : m_EffectDataMap) {
        if (!record->Save(&writer)) return false;
    }
    // A whole new file (a shorter table leaves no old tail), written beside the old one and
    // renamed over it, so a save that fails part-way leaves the old file as it was.
    const std::string temp = file + ".tmp";
    const auto& bytes = writer.Bytes();
    bool written;
    {
        // The block closes the stream before the rename, which some platforms refuse for an open
        // file. If opening fails, the write does nothing and the stream's state makes `written`
        // false.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        written = static_cast<bool>(out);
    }
    std::error_code ec;
    // The form with an error code does not throw, so a failed rename reaches the clean-up below
    // like a failed write.
    if (written) std::filesystem::rename(temp, file, ec);
    if (!written || ec) {
        // Removes the leftover temporary file; an error in doing so is not reported, and the call
        // returns false either way.
        std::filesystem::remove(temp, ec);
        OVLogManager::Instance().LogError("OVEffectManager.SaveToData: cannot write {0}", file);
        return false;
    }
    return true;
}

// The index is a position in the table's own order, from 0 to the count less one, and any other
// gives 0. Positions hold only until the table is loaded again.
std::int32_t OVEffectManager::GetEffectIDByIndex(std::int32_t index) const {
    if (index < 0 || index >= GetEffectDataMapCount()) return 0;
    return m_EffectDataMap.nth(static_cast<std::size_t>(index))->first;
}

// The pointer belongs to the table and may end with the next load; code that needs the record
// longer must share its ownership, as the plays do.
const OVEffectData* OVEffectManager::GetEffectData(std::int32_t id) const {
    auto it = m_EffectDataMap.find(id);
    return it == m_EffectDataMap.end() ? nullptr : it->second.get();
}

// The first sub-effect speaks for the whole effect, here and in GetEffectPath. The result 0 also
// covers an unknown id and an effect without sub-effects.
std::int32_t OVEffectManager::GetEffectType(std::int32_t id) const {
    const OVEffectData* data = GetEffectData(id);
    if (!data || data->SubEffectDatas.empty()) return 0;
    return static_cast<std::int32_t>(data->SubEffectDatas.front()->Type);
}

std::string OVEffectManager::GetEffectPath(std::int32_t id) const {
    const OVEffectData* data = GetEffectData(id);
    if (!data || data->SubEffectDatas.empty()) return {};
    return data->SubEffectDatas.front()->Path;
}

// Pairs with RemovePreloadEffect, which lets go of the same paths. The record has to be in the
// table at both calls, because an unknown id does nothing and its assets would then stay held.
void OVEffectManager::PreloadEffect(std::int32_t id) {
    const OVEffectData* data = GetEffectData(id);
    if (!data) return;
    constexpr std::uint32_t kLoadType = OVAssetsManager::Everlasting | OVAssetsManager::ForceUnload;
    for (const auto& sub : data->SubEffectDatas) {
        OVAssetsManager::Instance().LoadAssets(sub->Path, {}, {}, kLoadType, AssetType::Effect, {});
    }
}

void OVEffectManager::RemovePreloadEffect(std::int32_t id) {
    const OVEffectData* data = GetEffectData(id);
    if (!data) return;
    for (const auto& sub : data->SubEffectDatas) OVAssetsManager::Instance().ReleaseEverlastingObject(sub->Path);
}

// ---------------------------------------------------------------- plays

std::int32_t OVEffectManager::NextInstanceId() {
    // Added as unsigned because signed overflow is undefined in C++. After 2147483647 the counter
    // goes on at -2147483648, so a valid instance id may be negative.
    m_ID = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_ID) + 1u);
    return m_ID;
}

void OVEffectManager::Store(std::int32_t instanceId, EffectPtr effect) {
    // Only after the counter went round the whole range can an id still be live; the old
    // effect is released rather than dropped unreleased.
    auto it = m_EffectMap.find(instanceId);
    // emplace does not replace an existing entry, so the old effect has to leave first or the new
    // one would be lost.
    if (it != m_EffectMap.end()) {
        EffectPtr old = std::move(it.value());
        m_EffectMap.erase(it);
        Retire(std::move(old));
    }
    m_EffectMap.emplace(instanceId, std::move(effect));
    ++m_Version;
}

bool OVEffectManager::IsCasterInTeam(std::uint32_t casterId) {
    // Asked at every play: the cached function, and a missing one prints the caster as any
    // call by name does.
    return OVLuaScripteManager::Instance().CallLuaBool<OVLuaScripteManager::Lookup::Cached>(kTeamFunction, casterId);
}

std::int32_t OVEffectManager::PlayEffect(std::int32_t id, std::uint32_t casterId, std::uint32_t targetId, float scale,
                                         float delayTime, const engine::Vector3& casterPos, bool bForcePlay,
                                         std::uint32_t audioCasterId, float angle) {
    // A hook set here replaces the play completely: no gate is asked, no effect is made, and its
    // result goes straight to the caller.
    if (m_PlayHook) return m_PlayHook(id, casterId);
    auto found = m_EffectDataMap.find(id);
    if (found == m_EffectDataMap.end()) return ErrorEffectId;
    // A share of the record is held for the whole call, so it stays valid even if the script asked
    // below reloads the table.
    const std::shared_ptr<OVEffectData> data = found->second;
    // Either the caller or the record can force a play, and a forced play passes all three gates
    // below.
    const bool force = bForcePlay || data->ForceToPlay;
    if (!force && m_Level == EffectLevel_None) return ErrorEffectId;
    // At the limit a play is refused unless its caster is the local player, whose effects may go
    // beyond it. With a limit of 20 the twentieth effect still starts and the twenty-first does
    // not.
    if (!force && CurrentEffectCount() >= MaxSkillEffectCount && casterId != LocalPlayerId()) return ErrorEffectId;
    // Asked for forced plays too: the answer marks the effect as a team effect.
    const bool team = casterId != 0 && IsCasterInTeam(casterId);
    if (!force && team && CurrentTeamEffectCount() >= MaxTeamSkillEffectCount) return ErrorEffectId;
    // Drawn after the gates, so a refused play uses up no id.
    const std::int32_t instanceId = NextInstanceId();
    // When the counter lands on the error value, this one play is refused; the next call moves
    // past it.
    if (instanceId == ErrorEffectId) return ErrorEffectId;
    auto effect = std::make_shared<OVEffect>();
    effect->CasterId = casterId;
    effect->TargetId = targetId;
    effect->ScaleModify = scale;
    effect->DelayTime = delayTime;
    effect->CasterPos = casterPos;
    effect->BulletId = 0;
    // Without an audio caster of its own, the effect's sound belongs to the caster.
    effect->AudioCasterId = audioCasterId != 0 ? audioCasterId : casterId;
    effect->IsTeamEffect = team;
    effect->Load(data);
    // The angle is in degrees, turned in the ground plane from +z towards +x: 90 gives about (1,
    // 0, 0). Zero or less leaves the direction alone. Written after Load, so this value stands
    // whatever Load put there.
    if (angle > 0) {
        const float rad = angle * engine::Mathf::Deg2Rad;
        effect->Dir = {std::sin(rad), 0, std::cos(rad)};
    }
    Store(instanceId, std::move(effect));
    return instanceId;
}

// Full size, no delay, not forced, and no caster position or angle.
std::int32_t OVEffectManager::PlayEffect(std::int32_t id, std::uint32_t casterId, std::uint32_t targetId) {
    return PlayEffect(id, casterId, targetId, 1.0f, 0.0f, engine::Vector3{}, false, 0, 0.0f);
}

// For a place and not an actor: the target id is 0 and the position is written once the effect
// exists.
std::int32_t OVEffectManager::PlayEffect(std::int32_t id, std::uint32_t casterId, const engine::Vector3& targetPos,
                                         float scaleModify, bool bForcePlay, float angle) {
    const std::int32_t instanceId =
        PlayEffect(id, casterId, 0, scaleModify, 0.0f, engine::Vector3{}, bForcePlay, 0, angle);
    // A refused play returns ErrorEffectId, and the plays here store nothing under that id, so the
    // lookup gives null and the step is skipped. The other overloads rely on the same.
    if (OVEffect* effect = GetEffect(instanceId)) effect->TargetPos = targetPos;
    return instanceId;
}

std::int32_t OVEffectManager::PlayHurtEffect(std::int32_t id, std::uint32_t casterId, std::uint32_t targetId,
                                             const engine::Vector3& targetPos) {
    // The hit position goes in as the caster position, and the target is named as audio caster, so
    // the sound comes from the one who is hit. With target 0 it falls back to the caster.
    const std::int32_t instanceId = PlayEffect(id, casterId, targetId, 1.0f, 0.0f, targetPos, false, targetId, 0.0f);
    if (OVEffect* effect = GetEffect(instanceId)) effect->IsHitEffect = true;
    return instanceId;
}

std::int32_t OVEffectManager::PlayEffect(std::int32_t id, std::uint32_t casterId, std::uint32_t targetId,
                                         const engine::Vector3& targetPos, bool bForcePlay) {
    // The position is used twice: as the caster position for the play itself, and as the target
    // position once the effect is stored.
    const std::int32_t instanceId = PlayEffect(id, casterId, targetId, 1.0f, 0.0f, targetPos, bForcePlay, 0, 0.0f);
    if (OVEffect* effect = GetEffect(instanceId)) effect->InitTargetPos(targetPos);
    return instanceId;
}

// The caster position stays at the origin here. The last four settings are made after the effect
// was loaded and stored, so they apply to an already prepared effect.
std::int32_t OVEffectManager::PlayEffect(std::int32_t id, std::uint32_t casterId, std::uint32_t targetId,
                                         const engine::Vector3& targetPos, float scale, float delayTime,
                                         bool updateScale, float speed, bool bForcePlay, bool InPub) {
    const std::int32_t instanceId =
        PlayEffect(id, casterId, targetId, scale, delayTime, engine::Vector3{}, bForcePlay, 0, 0.0f);
    if (OVEffect* effect = GetEffect(instanceId)) {
        effect->InPub = InPub;
        effect->InitTargetPos(targetPos);
        effect->SetUpdateScale(updateScale);
        effect->SetSpeed(speed);
    }
    return instanceId;
}

// Has gates of its own and does not go through the main PlayEffect: the play hook and the team
// question are not asked. The caller's force flag lifts the level gate.
std::int32_t OVEffectManager::PlayEffectByBullet(std::int32_t id, std::uint32_t bulletID, std::uint32_t targetID,
                                                 float scale, bool bForcePlay, std::uint32_t casterID) {
    auto found = m_EffectDataMap.find(id);
    if (found == m_EffectDataMap.end()) return ErrorEffectId;
    const std::shared_ptr<OVEffectData> data = found->second;
    if (!data->ForceToPlay && !bForcePlay && m_Level == EffectLevel_None) return ErrorEffectId;
    // Only the record's own flag lifts the count; the local player is not exempt here.
    if (!data->ForceToPlay && CurrentEffectCount() >= MaxSkillEffectCount) return ErrorEffectId;
    const std::int32_t instanceId = NextInstanceId();
    if (instanceId == ErrorEffectId) return ErrorEffectId;
    auto effect = std::make_shared<OVEffect>();
    effect->TargetId = targetID;
    effect->CasterId = casterID;
    effect->AudioCasterId = casterID;
    effect->ScaleModify = scale;
    effect->BulletId = bulletID;
    // Where the bullet is now; an unregistered bullet starts its effect at the origin.
    if (const OVBullet* bullet = OVBulletManager::Instance().FindBullet(bulletID)) effect->BulletInitPos = bullet->Pos;
    effect->Speed = 1;
    effect->Load(data);
    Store(instanceId, std::move(effect));
    return instanceId;
}

// For effects on interface models: no count or team limit applies, and with the level at none only
// the record's own flag lets it play. The actor and the attach point are passed as plain pointers
// and are not owned here.
std::int32_t OVEffectManager::PlayEffect(std::int32_t id, OVActorUI* actorUI, engine::Transform* attachPoint,
                                         bool isUseUIModelLayer) {
    auto found = m_EffectDataMap.find(id);
    if (found == m_EffectDataMap.end()) return ErrorEffectId;
    const std::shared_ptr<OVEffectData> data = found->second;
    if (m_Level == EffectLevel_None && !data->ForceToPlay) return ErrorEffectId;
    const std::int32_t instanceId = NextInstanceId();
    if (instanceId == ErrorEffectId) return ErrorEffectId;
    auto effect = std::make_shared<OVEffect>();
    effect->ActorUI = actorUI;
    effect->AttachPoint = attachPoint;
    effect->IsUIActor = true;
    effect->IsUseUIModelLayer = isUseUIModelLayer;
    effect->Load(data);
    Store(instanceId, std::move(effect));
    return instanceId;
}

// Takes a number from the same counter as the plays, so none of them gets it again until the
// counter has gone round.
std::int32_t OVEffectManager::GetEffectId() { return NextInstanceId(); }

// ---------------------------------------------------------------- live effects

OVEffect* OVEffectManager::GetEffect(std::int32_t id) const {
    auto it = m_EffectMap.find(id);
    return it == m_EffectMap.end() ? nullptr : it->second.get();
}

void OVEffectManager::StopEffect(std::int32_t id) {
    auto it = m_EffectMap.find(id);
    if (it == m_EffectMap.end()) return;
    EffectPtr effect = std::move(it.value());
    m_EffectMap.erase(it);
    ++m_Version;
    Retire(std::move(effect));
}

namespace {
// Being caster or target is not enough; the record must allow a stop from that side. With
// StopByTarget alone, an effect cast by actor 7 on actor 9 is linked to 9 and not to 7.
bool LinkedTo(const OVEffect& e, std::uint32_t actorId) {
    const OVEffectData* data = e.EffectData();
    if (!data) return false;
    return (e.CasterId == actorId && data->StopByCaster) || (e.TargetId == actorId && data->StopByTarget);
}
}  // namespace

void OVEffectManager::StopEffectByActorId(std::uint32_t id, bool onDead) {
    if (id == 0) return;
    // The ids are gathered first because StopEffect erases from the table being read.
    std::vector<std::int32_t> stops;
    for (const auto& [instanceId, effect] : m_EffectMap) {
        if (!effect || !effect->EffectData()) continue;
        // With onDead set the record needs StopOnDead as well as the link; without it the link
        // alone decides.
        if ((!onDead || effect->EffectData()->StopOnDead) && LinkedTo(*effect, id)) stops.push_back(instanceId);
    }
    for (std::int32_t instanceId : stops) StopEffect(instanceId);
}

void OVEffectManager::StopActorEffect(std::uint32_t id, std::int32_t effectId) {
    if (id == 0 || effectId == 0) return;
    for (const auto& [instanceId, effect] : m_EffectMap) {
        if (!effect || !LinkedTo(*effect, id)) continue;
        if (effect->EffectData()->Id == effectId) {
            // At most one effect is stopped, the first match in table order. The return must
            // follow at once, since the erase makes the loop's iterator unusable.
            StopEffect(instanceId);
            return;
        }
    }
}

// Works on an instance id as returned by a play, not on a configuration id. An id that is no
// longer live is ignored without a message, as in the setters after it.
void OVEffectManager::SetEffectTargetPos(std::int32_t id, const engine::Vector3& targetPos) {
    if (OVEffect* e = GetEffect(id)) e->TargetPos = targetPos;
}
void OVEffectManager::SetEffectPos(std::int32_t id, const engine::Vector3& pos) {
    if (OVEffect* e = GetEffect(id)) e->TargetPos = pos;
}
void OVEffectManager::SetEffectOffsetPos(std::int32_t id, const engine::Vector3& pos) {
    if (OVEffect* e = GetEffect(id)) {
        // The offset is written directly, not through a method of the effect, so the flag has to
        // be raised here along with it.
        e->OffsetPos = pos;
        e->OffsetPosDirty = true;
    }
}
void OVEffectManager::SetEffectDir(std::int32_t id, const engine::Vector3& dir) {
    if (OVEffect* e = GetEffect(id)) e->SetDir(dir);
}
void OVEffectManager::SetEffectScale(std::int32_t id, const engine::Vector3& scale) {
    if (OVEffect* e = GetEffect(id)) e->SetScale(scale);
}
void OVEffectManager::SetEffectTiling(std::int32_t id, float tilingX, float tilingY) {
    if (OVEffect* e = GetEffect(id)) e->SetTiling(tilingX, tilingY);
}
void OVEffectManager::SetParticleSystemEmission(std::int32_t id, bool enabled) {
    if (OVEffect* e = GetEffect(id)) e->SetParticleSystemEmission(enabled);
}
// Also takes an instance id; false can mean that the effect is gone as well as that it does not
// loop.
bool OVEffectManager::IsLoopEffect(std::int32_t id) const {
    const OVEffect* e = GetEffect(id);
    return e && e->EffectData() && e->EffectData()->IsLoop;
}
float OVEffectManager::GetEffectLife(std::int32_t id) const {
    const OVEffect* e = GetEffect(id);
    // The life in the record itself; lives of its sub-effects are not looked at.
    return e && e->EffectData() ? e->EffectData()->Life : 0.0f;
}
bool OVEffectManager::IsFlyEffect(std::int32_t id, float& traceSpeed, float& startDelay) const {
    const OVEffect* e = GetEffect(id);
    if (!e || !e->EffectData()) return false;
    for (const auto& sub : e->EffectData()->SubEffectDatas) {
        // The first tracing sub-effect with a speed decides, and one with speed 0 is passed over.
        // For a Stand, a Trace with speed 0 and a Trace with speed 12 and delay 0.5, the results
        // are 12 and 0.5. When false is returned, both outputs keep what the caller had in them.
        if (sub->Type == OVEffectTypes::EffectInstanceType_Trace && sub->TraceSpeed > 0) {
            traceSpeed = sub->TraceSpeed;
            startDelay = sub->StartDelay;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- gates and visibility

std::int32_t OVEffectManager::CurrentTeamEffectCount() const {
    // Counted afresh at each call. Effects already dead but not yet swept out by Update are still
    // included.
    std::int32_t n = 0;
    for (const auto& [id, effect] : m_EffectMap) {
        if (effect && effect->IsTeamEffect) ++n;
    }
    return n;
}

void OVEffectManager::SetEffectLevel(std::int32_t level) {
    m_Level = level;
    // Lowering the level to none ends everything that is playing, forced effects included; raising
    // it again brings nothing back.
    if (level == EffectLevel_None) ReleaseAll();
}

void OVEffectManager::SetAllEffectVisible(bool bVis) {
    IsVisible = bVis;
    // A buffer of its own, because this may be called from inside an effect's step while Update's
    // walk is still using m_UpdateWalk. The other one-off walks below do the same.
    std::vector<WalkEntry> walk;
    Walk(walk, [&](OVEffect& e) { e.SetVisible(bVis); });
}

void OVEffectManager::SetActorEffect(std::uint32_t charID, bool bVisible) {
    std::vector<WalkEntry> walk;
    Walk(walk, [&](OVEffect& e) {
        // Matches the caster alone; effects that merely target the actor keep their visibility.
        if (e.CasterId == charID) e.SetVisible(bVisible);
    });
}

void OVEffectManager::SetActorEffectHide(std::uint32_t actorId, bool) {
    if (actorId == 0) return;
    std::vector<WalkEntry> walk;
    Walk(walk, [&](OVEffect& e) {
        // Here the target's side counts too, but only for records that ask to follow the actor's
        // hiding. RefreshLayer is given no argument, so the actor's own state has to be changed
        // before this call.
        if (e.EffectData() && e.EffectData()->FollowActorHide && (e.CasterId == actorId || e.TargetId == actorId)) {
            e.RefreshLayer();
        }
    });
}

void OVEffectManager::SetOtherActorEffectHide(bool hide) {
    // Set before the walk, so that a refresh which reads the flag sees the new value.
    HideOtherActorEffect = hide;
    std::vector<WalkEntry> walk;
    Walk(walk, [&](OVEffect& e) { e.RefreshLayer(); });
}

void OVEffectManager::SetAllEffectLayerToHidden() {
    std::vector<WalkEntry> walk;
    Walk(walk, [&](OVEffect& e) { e.SetLayerToHidden(); });
}

bool OVEffectManager::IsTransformBelongEffect(engine::Transform* trans) {
    if (!trans) return false;
    // Asks the live effects one after another and stops at the first that claims the transform.
    for (const auto& [id, effect] : m_EffectMap) {
        if (effect && effect->IsTransformBelongEffect(trans)) return true;
    }
    return false;
}

void OVEffectManager::PlayAnimationByActor(std::uint32_t actorId, const std::string& animationName, int layer,
                                           int warpMode, float time, float speed) {
    if (actorId == 0 || animationName.empty()) return;
    // Asked at every arrival of every actor: the walk's buffer lasts from call to call (a call made
    // from inside the walk finds it taken and makes its own).
    static std::vector<WalkEntry> s_Walk;
    // Moving from a vector leaves it empty, so a nested call starts with a fresh buffer and cannot
    // touch the entries of this walk. The shared static also means calls must stay on one thread.
    std::vector<WalkEntry> walk = std::move(s_Walk);
    Walk(walk, [&](OVEffect& e) {
        if (e.CasterId == actorId) e.PlayAnimation(animationName, layer, warpMode, time, speed);
    });
    // Drops the entries but keeps the memory, so nothing of this walk lasts between calls and the
    // next one need not allocate again.
    walk.clear();
    s_Walk = std::move(walk);
}

void OVEffectManager::DumpCurrentEffect() const {
    OVLogManager& log = OVLogManager::Instance();
    log.LogInfo("DumpCurrentEffect Total Count: {0}/{1} Team Effect Count: {2}/{3}", CurrentEffectCount(),
                MaxSkillEffectCount, CurrentTeamEffectCount(), MaxTeamSkillEffectCount);
    // Writing the log calls nothing that could change the table.
    for (const auto& [id, effect] : m_EffectMap) {
        const OVEffect* e = effect.get();
        if (!e) continue;
        const OVActorBase* caster = e->Caster();
        const OVActorBase* target = e->Target();
        const std::int32_t configId = e->EffectData() ? e->EffectData()->Id : 0;
        log.LogInfo(
            "DumpCurrentEffect InstanceId: {0} ConfigId: {1}, CasterPos: {2}, TargetPos: {3}, IsTeamEffect: {4}, "
            "Caster: {5} {6}, Target: {7} {8}",
            id, configId, VectorText(e->CasterPos), VectorText(e->TargetPos),
            std::string(e->IsTeamEffect ? "True" : "False"), static_cast<std::int64_t>(e->CasterId),
            caster ? static_cast<std::int32_t>(caster->Type) : -1, static_cast<std::int64_t>(e->TargetId),
            target ? static_cast<std::int32_t>(target->Type) : -1);
    }
}
