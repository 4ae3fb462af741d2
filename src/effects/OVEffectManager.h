#pragma once
// Visual effects: every effect is played by configuration id and tracked by the instance id
// the play returns. The manager owns the configuration table (read once at start from
// "gameconfig/oveffect.data", or "gameconfig/oveffect.cfg" when that cannot be loaded) and
// the table of live effects; both enumerate in insertion order.
//
// Three gates limit what plays, in this order after the record is found: the effect level
// (None refuses everything not forced), the live count (the local player's casts exempt) and
// the team count (the scripts say whether a caster is in the local player's team through
// "OVTeam.isEffectCasterInTeam"). A record's ForceToPlay, like a forced play, passes them.
//
// Walks over the live table tolerate plays and stops made while they run: they step a
// snapshot of the instance ids and skip ids that have left.

#include <tsl/ordered_map.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "effects/OVEffect.h"
#include "effects/OVEffectData.h"
#include "engine/math/Vector3.h"
#include "world/OVWorld.h"

namespace engine {
class Transform;
}
class OVActorUI;

// The world's effect service (OVWorld::Effects) is this manager.
class OVEffectManager final : public OVEffectService {
public:
    using PlayHook = std::function<std::int32_t(std::int32_t configId, std::uint32_t casterId)>;

    enum EffectLevel : std::int32_t { EffectLevel_All = 0, EffectLevel_NotSkill = 1, EffectLevel_None = 2 };

    static constexpr std::int32_t SelectFriendEffect = 10013;
    static constexpr std::int32_t SelectEnemyEffect = 10002;
    static constexpr std::int32_t SelectBossEffect = 10216;
    static constexpr std::int32_t WalkWaterEffect = 10143;
    static constexpr std::int32_t StandWaterEffect = 10142;
    static constexpr std::int32_t JumpLandEffect = 10152;
    static constexpr std::int32_t RunEffect = 10153;

    static OVEffectManager& Instance();

    // Makes effects visible and loads the configuration table; true when either file loaded.
    bool Init();
    void Update();
    void LateUpdate();
    void Release();

    // ---- configuration table
    // Each empties the table first. A binary file that ends inside a record, repeats an id or
    // declares an impossible string length fails (and leaves the table empty).
    bool LoadFromData(const std::string& file);
    bool LoadFromXml(const std::string& file);
    // Writes the table in load order, replacing the whole file; a record that cannot be
    // written fails the save and leaves the file as it was.
    bool SaveToData(const std::string& file) const;

    std::int32_t GetEffectDataMapCount() const { return static_cast<std::int32_t>(m_EffectDataMap.size()); }
    // The configuration id at that place of the load order; 0 outside 0..count - 1.
    std::int32_t GetEffectIDByIndex(std::int32_t index) const;
    const OVEffectData* GetEffectData(std::int32_t id) const;
    std::int32_t GetEffectType(std::int32_t id) const;
    std::string GetEffectPath(std::int32_t id) const;
    void PreloadEffect(std::int32_t id);
    void RemovePreloadEffect(std::int32_t id);

    // ---- plays: the instance id, or ErrorEffectId (-1) when nothing was played
    std::int32_t PlayEffect(std::int32_t id, std::uint32_t casterId, std::uint32_t targetId, float scale,
                            float delayTime, const engine::Vector3& casterPos, bool bForcePlay,
                            std::uint32_t audioCasterId, float angle) override;
    std::int32_t PlayEffect(std::int32_t id, std::uint32_t casterId, std::uint32_t targetId) override;
    std::int32_t PlayEffect(std::int32_t id, std::uint32_t casterId, const engine::Vector3& targetPos,
                            float scaleModify, bool bForcePlay, float angle) override;
    std::int32_t PlayHurtEffect(std::int32_t id, std::uint32_t casterId, std::uint32_t targetId,
                                const engine::Vector3& targetPos);
    std::int32_t PlayEffect(std::int32_t id, std::uint32_t casterId, std::uint32_t targetId,
                            const engine::Vector3& targetPos, bool bForcePlay) override;
    std::int32_t PlayEffect(std::int32_t id, std::uint32_t casterId, std::uint32_t targetId,
                            const engine::Vector3& targetPos, float scale, float delayTime, bool updateScale,
                            float speed, bool bForcePlay, bool InPub) override;
    std::int32_t PlayEffectByBullet(std::int32_t id, std::uint32_t bulletID, std::uint32_t targetID, float scale,
                                    bool bForcePlay, std::uint32_t casterID);
    std::int32_t PlayEffect(std::int32_t id, OVActorUI* actorUI, engine::Transform* attachPoint,
                            bool isUseUIModelLayer);

    // ---- live effects by instance id (an id that is not live is ignored)
    void StopEffect(std::int32_t id) override;
    void StopEffectByActorId(std::uint32_t id, bool onDead) override;
    void StopActorEffect(std::uint32_t id, std::int32_t effectId) override;
    OVEffect* GetEffect(std::int32_t id) const;
    void SetEffectTargetPos(std::int32_t id, const engine::Vector3& targetPos);
    void SetEffectPos(std::int32_t id, const engine::Vector3& pos);
    void SetEffectOffsetPos(std::int32_t id, const engine::Vector3& pos);
    void SetEffectDir(std::int32_t id, const engine::Vector3& dir) override;
    void SetEffectScale(std::int32_t id, const engine::Vector3& scale);
    void SetEffectTiling(std::int32_t id, float tilingX, float tilingY);
    void SetParticleSystemEmission(std::int32_t id, bool enabled) override;
    bool IsLoopEffect(std::int32_t id) const;
    float GetEffectLife(std::int32_t id) const;
    bool IsFlyEffect(std::int32_t id, float& traceSpeed, float& startDelay) const;

    // ---- gates, counts and visibility
    std::int32_t CurrentEffectCount() const { return static_cast<std::int32_t>(m_EffectMap.size()); }
    std::int32_t CurrentTeamEffectCount() const;
    void SetEffectLevel(std::int32_t level);
    std::int32_t Level() const { return m_Level; }
    void SetAllEffectVisible(bool bVis);
    void SetActorEffect(std::uint32_t charID, bool bVisible) override;
    void SetActorEffectHide(std::uint32_t actorId, bool hide);
    void SetOtherActorEffectHide(bool hide);
    void SetAllEffectLayerToHidden();
    // True when the transform is the root of one of the live effects' objects.
    bool IsTransformBelongEffect(engine::Transform* trans);
    void PlayAnimationByActor(std::uint32_t actorId, const std::string& animationName, int layer, int warpMode,
                              float time, float speed) override;
    void DumpCurrentEffect() const;
    std::int32_t GetEffectId();

    std::int32_t MaxSkillEffectCount = 0;
    std::int32_t MaxTeamSkillEffectCount = 0;
    bool HideOtherActorEffect = false;
    bool IsVisible = false;

    // The last instance id handed out (the next play gets it + 1).
    void SetLastInstanceIdForTests(std::int32_t id) { m_ID = id; }
    // Called with each live effect just before its per-frame step (tests of walks that change
    // the table while they run).
    void SetStepHookForTests(std::function<void(OVEffect&)> hook) { m_StepHook = std::move(hook); }
    // Sees (and answers) every core play request; empty restores the manager's own plays.
    void SetPlayHookForTests(PlayHook hook) { m_PlayHook = std::move(hook); }

    // "(1.0, 3.0, 2.0)": the vector's default text form.
    static std::string VectorText(const engine::Vector3& v);

private:
    OVEffectManager() = default;

    using EffectPtr = std::shared_ptr<OVEffect>;
    // Advances m_ID in wrapping 32-bit arithmetic.
    std::int32_t NextInstanceId();
    void Store(std::int32_t instanceId, EffectPtr effect);
    bool IsCasterInTeam(std::uint32_t casterId);
    void ReleaseAll();
    // Takes an effect that has left the table: released, and kept alive until the outermost
    // walk ends when one is running.
    void Retire(EffectPtr effect);

    struct WalkEntry {
        std::int32_t id;
        OVEffect* effect;
    };
    // Calls f on every effect live when the walk began, in table order, skipping those that
    // left the table meanwhile. The table's version tells whether anything changed: until it
    // does, no entry needs looking up again.
    template <class F>
    void Walk(std::vector<WalkEntry>& entries, F&& f) {
        TakeList(entries);
        Visit(entries, f);
    }
    // The same for the walks of every frame, whose list of the previous walk is the table's list
    // still while nothing entered or left the table since: it is taken again only then.
    struct WalkList {
        std::vector<WalkEntry> entries;
        std::uint64_t version = 0;
        bool taken = false;
    };
    template <class F>
    void Walk(WalkList& list, F&& f) {
        if (!list.taken || list.version != m_Version) {
            TakeList(list.entries);
            list.version = m_Version;
            list.taken = true;
        }
        Visit(list.entries, f);
    }
    void TakeList(std::vector<WalkEntry>& entries) const {
        entries.clear();
        entries.reserve(m_EffectMap.size());
        for (const auto& [id, effect] : m_EffectMap) {
            if (effect) entries.push_back({id, effect.get()});
        }
    }
    template <class F>
    void Visit(const std::vector<WalkEntry>& entries, F& f) {
        ++m_Walks;
        const std::uint64_t version = m_Version;
        for (const WalkEntry& w : entries) {
            if (m_Version != version) {
                auto it = m_EffectMap.find(w.id);
                if (it == m_EffectMap.end() || it->second.get() != w.effect) continue;
            }
            f(*w.effect);
        }
        if (--m_Walks == 0) m_Graveyard.clear();
    }

    tsl::ordered_map<std::int32_t, std::shared_ptr<OVEffectData>> m_EffectDataMap;
    tsl::ordered_map<std::int32_t, EffectPtr> m_EffectMap;
    std::int32_t m_ID = 0;
    std::int32_t m_Level = EffectLevel_All;
    std::vector<std::int32_t> removeEffects;
    WalkList m_UpdateWalk;
    WalkList m_LateWalk;
    // Bumped by every insertion into and removal from the live table.
    std::uint64_t m_Version = 0;
    int m_Walks = 0;
    std::vector<EffectPtr> m_Graveyard;
    PlayHook m_PlayHook;
    std::function<void(OVEffect&)> m_StepHook;
};
