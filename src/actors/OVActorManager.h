#pragma once
// The registry of full actors: the table from id to actor, the pools the frequent kinds come
// from and go back to, the pool of hurt records, the blob shadows, the selection mark, and the
// three passes over every registered actor. Each pass walks a snapshot of the ids and steps an
// actor only while it is still registered under its id, so actors added or removed by a step
// are never stepped twice nor after their removal.
// An actor removed while an actor is being stepped (perhaps the stepped one itself, by a script
// callback of one of its states) leaves the table at once, so look-ups no longer find it, but
// goes back to its pool or is released only once the outermost step is over: the step still
// running must not find its actor reset for another id or freed under it.

#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <vector>

#include "actors/OVActor.h"
#include "actors/OVActorCRPlayer.h"
#include "actors/OVActorFarmAnimal.h"
#include "actors/OVActorMonster.h"
#include "actors/OVActorNPC.h"
#include "actors/OVActorPartner.h"
#include "actors/OVActorPet.h"
#include "actors/OVActorPlayer.h"
#include "actors/OVActorRaceAthlete.h"
#include "actors/OVHurtInfo.h"
#include "core/OVObjectManager.h"
#include "engine/core/Delegate.h"
#include "engine/math/Vector3.h"
#include "scene/OVShadowManager.h"

struct EventData;
class OVActorMain;

class OVActorManager {
public:
    static OVActorManager& Instance();

    // Listens for the floor-loaded event and makes the shadow pool (15 copies).
    void Init();
    void OnEvent(const EventData& data);
    void RemoveAll();
    void Release();
    void Reset() {}

    OVActor* AddActor(std::uint32_t id, EActorType type, OVActor::EActorState state);
    void RemoveActor(std::uint32_t id);
    OVActor* FindActor(std::uint32_t id) const;
    const std::map<std::uint32_t, OVActor*>& GetActors() const { return m_Actors; }
    int Count() const { return static_cast<int>(m_Actors.size()); }
    bool GetActorPos(std::uint32_t id, engine::Vector3& pos) const;
    OVActor* GetActorByObject(const engine::GameObject* obj) const;
    OVActor* GetActorByChildObject(const engine::GameObject* obj) const;
    // The local player only while the scripts have it registered (null before it is added and
    // after it is removed): take this where an absent player must change the answer, and
    // OVActorMain::Instance() to reach the one player object regardless.
    OVActorMain* GetMainActor() const;
    void GetActorByRange(const engine::Vector3& center, float halfRangeX, float halfRangeZ,
                         std::vector<OVActor*>& chrlist) const;
    bool PosInBlockMonsterArea(const engine::Vector3& pos, float actorRadius) const;

    void SelectActor(std::uint32_t id, bool isFriend);
    OVActor* SelectedActor() const { return FindActor(SelectActorId); }

    void Update();
    void LateUpdate();
    void FixedUpdate();
    void CheckChannel();
    // Asks every registered actor to apply OVSettings::RenderActorOutline.
    void SetRenderOutline();
    void HideActorForCs(bool hide);

    OVObjectManager<OVHurtInfo> HurtInfos{20, true};
    std::unique_ptr<OVShadowManager> ShadowPool;
    std::int32_t SelectEffectId = 0;
    std::uint32_t SelectActorId = 0;

    // Idle actors waiting in each pool (tests and the debug panel).
    int IdleCount(EActorType type) const;

    static constexpr int ShadowCount = 15;
    static constexpr int SelectFriendEffect = 10013;
    static constexpr int SelectEnemyEffect = 10002;
    static constexpr int SelectBossEffect = 10216;

private:
    OVActorManager() = default;

    // Back to its pool (Reset) or dropped (Release): at once, or at the end of the step running.
    void Dispose(OVActor* actor);
    void DisposeNow(OVActor* actor);
    // Before an id or the local player's singleton is registered again while the release of the
    // actor that had it waits for the end of a step.
    void TakeBack(std::uint32_t id, bool singleton);
    struct Step;
    template <class F>
    void Pass(F&& step);
    OVActor* TakeFromPool(EActorType type);
    // Registers and unregisters an id, in the look-up and in the stepping order.
    void Enter(std::uint32_t id, OVActor* actor);
    void Leave(std::uint32_t id);
    // After the outermost pass: drops the entries of the actors removed during it and takes in
    // those added.
    void SettleOrder();

    std::map<std::uint32_t, OVActor*> m_Actors;
    // The same actors for look-ups by id, which effects and scripts make many times a frame.
    std::unordered_map<std::uint32_t, OVActor*> m_Index;
    // The stepping order: the registered actors by id. While a pass runs a removed actor's entry
    // stays, no longer live, and added actors wait in m_Added.
    struct Entry {
        std::uint32_t id;
        OVActor* actor;
        bool live;
    };
    std::vector<Entry> m_Order;
    std::vector<Entry> m_Added;
    int m_Passing = 0;
    // The actors made here (all but the local player's singleton), by address.
    std::map<OVActor*, std::unique_ptr<OVActor>> m_Owned;
    std::uint32_t m_PlayerRoleId = 0;
    OVObjectManager<OVActorPlayer> m_ActorsManager{20, false};
    OVObjectManager<OVActorMonster> m_MonstersManager{30, false};
    OVObjectManager<OVActorNPC> m_NpcsManager{20, false};
    OVObjectManager<OVActorPet> m_PetsManager{20, false};
    OVObjectManager<OVActorPartner> m_RobotsManager{5, false};
    OVObjectManager<OVActorFarmAnimal> m_FarmAnimalManager{5, false};
    OVObjectManager<OVActorRaceAthlete> m_RaceAthleteManager{5, false};
    // Steps running (a pass may run inside a step, through a script), and the actors removed
    // meanwhile, in removal order.
    int m_Stepping = 0;
    std::vector<OVActor*> m_Removed;
    engine::MulticastDelegate<const EventData&>::Handler m_OnEvent;
    bool m_Listening = false;
};
