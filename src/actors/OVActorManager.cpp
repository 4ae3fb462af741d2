/*
 * Keeps the registry of actors by id, steps the registered actors, and gives removed ones back to
 * a pool for their type. Registration is held twice for lookup (m_Actors and m_Index) and once as
 * m_Order, a vector sorted by id that the passes walk; m_Owned holds ownership separately, so an
 * actor can leave the registry and still live until it is disposed of. AddActor enters an actor,
 * Pass steps it, and RemoveActor takes it out of the registry at once but leaves the disposal to
 * the end of the outermost step. Additions made during a pass wait in m_Added until SettleOrder
 * merges them. The local player's singleton is registered like the others but has no entry in
 * m_Owned.
 */
#include "actors/OVActorManager.h"

#include <algorithm>

#include <cmath>
#include <utility>

#include "actors/OVActorLightManager.h"
#include "actors/OVActorMain.h"
#include "core/OVEventManager.h"
#include "script/OVScriptElapsedTimer.h"
#include "world/OVWorld.h"

OVActorManager& OVActorManager::Instance() {
    static OVActorManager s_instance;
    return s_instance;
}

// Subscribes once, however often it is called, because m_Listening guards the handler; the shadow
// pool is built anew on each call.
void OVActorManager::Init() {
    if (!m_Listening) {
        m_OnEvent = engine::MulticastDelegate<const EventData&>::Handler([this](const EventData& d) { OnEvent(d); });
        OVEventManager::Instance().onEvent += m_OnEvent;
        m_Listening = true;
    }
    ShadowPool = std::make_unique<OVShadowManager>(ShadowCount);
}

// Goes through Pass rather than a plain loop, so actors may be added or removed while the new
// floor is being applied.
void OVActorManager::OnEvent(const EventData& data) {
    if (data.gameEventType != GameEventType::Floor_LoadFinish) return;
    Pass([](OVActor* a) {
        a->StopJump();
        a->UpdateY(true);
    });
}

// One actor's step: the end of the outermost step gives back the actors removed during it. A
// giving back may run scripts; no step runs then, so what they remove goes at once.
struct OVActorManager::Step {
    OVActorManager& m;
    explicit Step(OVActorManager& manager) : m(manager) { ++m.m_Stepping; }
    // With nested steps the inner one lowers the counter from 2 to 1 and returns; the outer one
    // reaches 0 and disposes. The list is swapped out first because a release may remove further
    // actors: m_Stepping is 0 by then, so those are disposed of directly and the vector being
    // walked does not change.
    ~Step() {
        if (--m.m_Stepping > 0) return;
        const std::vector<OVActor*> removed = std::exchange(m.m_Removed, {});
        for (OVActor* actor : removed) m.DisposeNow(actor);
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
};

// The actors registered when the pass starts, by id; one removed meanwhile (or replaced under its
// id) is skipped, one added meanwhile waits for the next pass. The entries stay in place while
// any pass runs, so that no step has to copy the registry or look an actor up again.
template <class F>
void OVActorManager::Pass(F&& step) {
    // Lives for the whole call, so SettleOrder runs after the last Step has ended. Disposals at
    // the end of a step therefore still happen with m_Passing above 0, and what they register goes
    // to m_Added.
    struct Running {
        OVActorManager& m;
        explicit Running(OVActorManager& manager) : m(manager) { ++m.m_Passing; }
        ~Running() {
            if (--m.m_Passing == 0) m.SettleOrder();
        }
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
    } running(*this);
    // A pass inside a pass also sees what the outer one added, as it was registered when it began.
    const std::size_t order = m_Order.size(), added = m_Added.size();
    // The sizes are fixed beforehand. With order 3 and added 1, i = 0 to 2 reads m_Order and i = 3
    // reads m_Added[0].
    for (std::size_t i = 0; i < order + added; ++i) {
        // A copy, not a reference: the step may append to m_Added and move its storage. The live
        // flag is read only now, so a removal by an earlier step counts.
        const Entry e = i < order ? m_Order[i] : m_Added[i - order];
        if (!e.live) continue;
        Step one(*this);
        step(e.actor);
    }
}

// The lookup maps change at once, even during a pass, so FindActor sees the new actor immediately;
// just the stepping order is held back. Expects an id that is not registered, which AddActor
// checks.
void OVActorManager::Enter(std::uint32_t id, OVActor* actor) {
    m_Actors[id] = actor;
    m_Index[id] = actor;
    auto at = std::lower_bound(m_Order.begin(), m_Order.end(), id, [](const Entry& e, std::uint32_t k) { return e.id < k; });
    if (m_Passing == 0) {
        m_Order.insert(at, {id, actor, true});
        return;
    }
    // Back under its id while a pass runs: the same actor takes its place again.
    if (at != m_Order.end() && at->id == id && at->actor == actor) {
        at->live = true;
        return;
    }
    m_Added.push_back({id, actor, true});
}

// During a pass the entry is marked, not erased: erasing would shift the later entries down and
// the running index would skip one.
void OVActorManager::Leave(std::uint32_t id) {
    m_Actors.erase(id);
    m_Index.erase(id);
    auto at = std::lower_bound(m_Order.begin(), m_Order.end(), id, [](const Entry& e, std::uint32_t k) { return e.id < k; });
    if (at != m_Order.end() && at->id == id) {
        if (m_Passing == 0)
            m_Order.erase(at);
        else
            at->live = false;
    }
    // An id added, removed and added again within one pass has several entries here, so the search
    // does not stop at the first match.
    for (Entry& e : m_Added)
        if (e.id == id) e.live = false;
}

// Dead entries go before the new ones come in, so a replaced id ends up with one entry. If id 7
// was replaced during a pass, m_Order holds a dead 7 and m_Added a live one; the first is erased
// and the second inserted at its sorted place. Runs when no pass is left.
void OVActorManager::SettleOrder() {
    std::erase_if(m_Order, [](const Entry& e) { return !e.live; });
    if (m_Added.empty()) return;
    for (const Entry& e : m_Added) {
        if (!e.live) continue;
        auto at = std::lower_bound(m_Order.begin(), m_Order.end(), e.id,
                                   [](const Entry& x, std::uint32_t k) { return x.id < k; });
        m_Order.insert(at, e);
    }
    m_Added.clear();
}

// Moves ownership from the pool into m_Owned and returns a borrowed pointer, valid until
// DisposeNow. Types without a pool give null.
OVActor* OVActorManager::TakeFromPool(EActorType type) {
    std::unique_ptr<OVActor> a;
    switch (type) {
        case EActorType::Player: a = m_ActorsManager.GetObject(); break;
        case EActorType::Monster: a = m_MonstersManager.GetObject(); break;
        case EActorType::NPC: a = m_NpcsManager.GetObject(); break;
        case EActorType::Pet: a = m_PetsManager.GetObject(); break;
        case EActorType::Partner: a = m_RobotsManager.GetObject(); break;
        case EActorType::FarmAnimal: a = m_FarmAnimalManager.GetObject(); break;
        case EActorType::RaceAthlete: a = m_RaceAthleteManager.GetObject(); break;
        default: return nullptr;
    }
    OVActor* raw = a.get();
    m_Owned[raw] = std::move(a);
    return raw;
}

// An id already registered returns its present actor unchanged, whatever type or state is asked
// for. Of the state, only Dead has an effect. A type that is not handled returns null and
// registers nothing.
OVActor* OVActorManager::AddActor(std::uint32_t id, EActorType type, OVActor::EActorState state) {
    if (auto it = m_Actors.find(id); it != m_Actors.end()) return it->second;
    if (!m_Removed.empty()) TakeBack(id, type == EActorType::Main);
    OVActor* actor = nullptr;
    switch (type) {
        case EActorType::Main: {
            OVActorMain& main = OVActorMain::Instance();
            // The singleton under an old id would otherwise be stepped twice a pass.
            std::vector<std::uint32_t> old;
            // The ids are collected first because Leave erases from m_Actors, which would
            // invalidate the iterator of this loop.
            for (const auto& [oldId, a] : m_Actors)
                if (a == &main) old.push_back(oldId);
            for (std::uint32_t oldId : old) {
                if (oldId == SelectActorId) SelectActor(0, false);
                Leave(oldId);
            }
            main.Init();
            main.Id = id;
            m_PlayerRoleId = id;
            actor = &main;
            break;
        }
        case EActorType::CRPlayer: {
            auto cr = std::make_unique<OVActorCRPlayer>();
            cr->Init();
            actor = cr.get();
            m_Owned[actor] = std::move(cr);
            break;
        }
        case EActorType::Player:
        case EActorType::Monster:
        case EActorType::NPC:
        case EActorType::Pet:
        case EActorType::Partner:
        case EActorType::FarmAnimal:
        case EActorType::RaceAthlete: actor = TakeFromPool(type); break;
        default: return nullptr;
    }
    // Registered and given its id before InitModel, so a lookup by id made from there already
    // finds this actor.
    Enter(id, actor);
    actor->Id = id;
    actor->Dead = state == OVActor::EActorState::Dead;
    actor->InitModel();
    return actor;
}

namespace {
// Takes over the actor; its real type must be T, which the switch on Type in DisposeNow selects.
// Reset comes after the pool has accepted the object, as raw points to a destroyed one when it is
// refused.
template <class T>
bool PutBack(OVObjectManager<T>& pool, std::unique_ptr<OVActor>& owned) {
    std::unique_ptr<T> typed(static_cast<T*>(owned.release()));
    T* raw = typed.get();
    if (pool.PutObject(std::move(typed))) {
        raw->Reset();
        return true;
    }
    // Refused: the pool dropped it already; release it first.
    return false;
}
}  // namespace

// The removed actor may be the one whose own method is still running, so destroying it inside a
// step would pull the object from under that call.
void OVActorManager::Dispose(OVActor* actor) {
    if (m_Stepping > 0)
        m_Removed.push_back(actor);
    else
        DisposeNow(actor);
}

// Settles what waiting actors still hold of an id about to be used again. If id 7 is removed and
// added within one step, the old actor is still in m_Removed; its effects stop here and its Id
// becomes 0.
void OVActorManager::TakeBack(std::uint32_t id, bool singleton) {
    // The singleton is re-initialised next: its release comes first, as outside a step (its old
    // handles die). That it is released inside a step is no new risk: its Init replaces the
    // state table and event queue anyway.
    OVActor* main = &OVActorMain::Instance();
    if (singleton && std::erase(m_Removed, main) > 0) DisposeNow(main);
    // The id's effects stop now, before the new actor has any, and the waiting actor lets go of
    // the id, so its later reset stops nothing of the new actor's.
    for (OVActor* actor : m_Removed)
        if (actor->Id == id) {
            OVWorld::Effects().StopEffectByActorId(id, false);
            actor->Id = 0;
        }
}

void OVActorManager::DisposeNow(OVActor* actor) {
    auto owned = m_Owned.find(actor);
    if (owned == m_Owned.end()) {
        actor->Release();  // the local player's singleton stays the singleton
        return;
    }
    // Ownership is moved out before the entry is erased; erasing it first would destroy the actor
    // before its release.
    std::unique_ptr<OVActor> keep = std::move(owned->second);
    m_Owned.erase(owned);
    auto pool = [&](auto& p) {
        using T = typename std::remove_reference_t<decltype(p)>;
        (void)sizeof(T);
        // Fullness is tested beforehand because a pool that refuses an object drops it, and
        // Release has to run while it still exists.
        if (p.Count() >= p.MaxNum()) {
            actor->Release();
            return;  // keep goes out of scope
        }
        PutBack(p, keep);
    };
    switch (actor->Type) {
        case EActorType::Player: pool(m_ActorsManager); break;
        case EActorType::Monster: pool(m_MonstersManager); break;
        case EActorType::NPC: pool(m_NpcsManager); break;
        case EActorType::Pet: pool(m_PetsManager); break;
        case EActorType::Partner: pool(m_RobotsManager); break;
        case EActorType::FarmAnimal: pool(m_FarmAnimalManager); break;
        case EActorType::RaceAthlete: pool(m_RaceAthleteManager); break;
        default: actor->Release(); break;
    }
}

// The actor leaves the registry before it is disposed of, so scripts run by its release no longer
// find it under this id.
void OVActorManager::RemoveActor(std::uint32_t id) {
    auto it = m_Actors.find(id);
    if (it == m_Actors.end()) return;
    OVActor* actor = it->second;
    Leave(id);
    Dispose(actor);
    if (id == SelectActorId) SelectActor(0, false);
}

void OVActorManager::RemoveAll() {
    // The map is moved to a local so that disposals which add or remove actors work on the emptied
    // registry, not on the map being walked. The clear afterwards makes the moved-from map
    // certainly empty.
    auto all = std::move(m_Actors);
    m_Actors.clear();
    m_Index.clear();
    if (m_Passing == 0) {
        m_Order.clear();
    } else {
        for (Entry& e : m_Order) e.live = false;
    }
    for (Entry& e : m_Added) e.live = false;
    for (auto& [id, actor] : all) Dispose(actor);
}

void OVActorManager::Release() {
    m_PlayerRoleId = 0;
    RemoveAll();
}

OVActor* OVActorManager::FindActor(std::uint32_t id) const {
    auto it = m_Index.find(id);
    return it == m_Index.end() ? nullptr : it->second;
}

// Falls back to the light manager for ids not registered here; pos is zeroed before either lookup.
bool OVActorManager::GetActorPos(std::uint32_t id, engine::Vector3& pos) const {
    pos = {};
    if (OVActor* a = FindActor(id)) {
        pos = a->Pos();
        return true;
    }
    return OVActorLightManager::Instance().GetActorPos(id, pos);
}

OVActor* OVActorManager::GetActorByObject(const engine::GameObject* obj) const {
    // Without this test a null argument would match an actor that has no object.
    if (!obj) return nullptr;
    for (auto& [id, a] : m_Actors)
        if (a->ActorObject.Get() == obj) return a;
    return nullptr;
}

OVActor* OVActorManager::GetActorByChildObject(const engine::GameObject* obj) const {
    if (!obj) return nullptr;
    for (auto& [id, a] : m_Actors)
        if (auto* go = a->ActorObject.Get(); go && obj->GetTransform()->IsChildOf(go->GetTransform())) return a;
    return nullptr;
}

// Null unless the player's id is registered and stands for the singleton, although the singleton
// itself exists regardless.
OVActorMain* OVActorManager::GetMainActor() const {
    OVActor* a = FindActor(m_PlayerRoleId);
    return a == &OVActorMain::Instance() ? &OVActorMain::Instance() : nullptr;
}

// Tests a box on the ground with half extents hx and hz, borders included and height ignored:
// centre x 10 with hx 2 takes 8 to 12. Matches are appended; chrlist is not cleared.
void OVActorManager::GetActorByRange(const engine::Vector3& center, float hx, float hz,
                                     std::vector<OVActor*>& chrlist) const {
    for (auto& [id, a] : m_Actors) {
        auto* go = a->ActorObject.Get();
        if (!go) continue;
        const engine::Vector3 p = go->GetTransform()->position();
        if (std::fabs(p.x - center.x) <= hx && std::fabs(p.z - center.z) <= hz) chrlist.push_back(a);
    }
}

bool OVActorManager::PosInBlockMonsterArea(const engine::Vector3& pos, float actorRadius) const {
    for (auto& [id, a] : m_Actors) {
        if (!a->IsMonster()) continue;
        auto* m = dynamic_cast<OVActorMonster*>(a);
        if (!m || m->BlockSize <= 0) continue;
        const engine::Vector3 mp = m->Pos();
        const float dx = pos.x - mp.x, dz = pos.z - mp.z;
        // The circles must overlap, not just touch: with BlockSize 1.5 and actorRadius 0.5, a
        // distance of 1.9 blocks and 2.0 does not.
        if (std::sqrt(dx * dx + dz * dz) < m->BlockSize + actorRadius) return true;
    }
    return false;
}

// Id 0 clears the selection, and an unregistered id leaves the old one in place. SelectEffectId is
// -1 while no mark plays. An actor that cannot show a mark is still selected, after the previous
// mark has stopped.
void OVActorManager::SelectActor(std::uint32_t id, bool isFriend) {
    if (id == SelectActorId) return;
    OVEffectService& effects = OVWorld::Effects();
    if (id == 0) {
        SelectActorId = 0;
        if (SelectEffectId != -1) {
            effects.StopEffect(SelectEffectId);
            SelectEffectId = -1;
        }
        return;
    }
    OVActor* actor = FindActor(id);
    if (!actor) return;
    SelectActorId = id;
    if (SelectEffectId != -1) {
        effects.StopEffect(SelectEffectId);
        SelectEffectId = -1;
    }
    if (!actor->CanShowSelect) return;
    int mark = isFriend ? SelectFriendEffect : SelectEnemyEffect;
    // A positive MonsterType overrides the friend or enemy mark chosen above.
    if (actor->IsMonster())
        if (auto* m = dynamic_cast<OVActorMonster*>(actor); m && m->MonsterType > 0) mark = SelectBossEffect;
    SelectEffectId = effects.PlayEffect(mark, actor->Id, 0, 1.0f, 0.0f, engine::Vector3{}, true, 0, 0.0f);
}

void OVActorManager::Update() {
    OVScriptElapsedTimer& timer = OVScriptElapsedTimer::Instance();
    timer.Start(OVScriptElapsedTimer::TotalKey, LuaElapsedSampleType::CSActor);
    static const std::string kKeys[] = {
        "ActorMainUpdate",    "ActorPlayerUpdate",  "ActorMonsterUpdate",  "ActorNPCUpdate",
        "ActorPetUpdate",     "ActorPartnerUpdate", "ActorFarmAnimalUpdate", "ActorActorUIUpdate",
        "ActorPubUpdate",     "ActorCRPlayerUpdate", "ActorRaceAthleteUpdate"};
    // Read once for the whole pass, so Start and Stop stay paired even if a step switches the
    // timer.
    const bool timing = timer.IsRuning();
    Pass([&](OVActor* a) {
        const int t = static_cast<int>(a->Type);
        // The type's number indexes the eleven names, 0 to 10; a value outside, such as 11, is
        // timed as "ActorUpdate".
        const std::string_view key = t >= 0 && t <= 10 ? std::string_view(kKeys[t]) : std::string_view("ActorUpdate");
        if (timing) timer.Start(key, LuaElapsedSampleType::CSActor);
        a->Update();
        if (timing) timer.Stop(key, LuaElapsedSampleType::CSActor);
    });
    timer.Stop(OVScriptElapsedTimer::TotalKey, LuaElapsedSampleType::CSActor);
}

// Runs a pass of its own, so an actor added during an earlier pass is included here.
void OVActorManager::LateUpdate() {
    Pass([](OVActor* a) { a->LateUpdate(); });
}
void OVActorManager::FixedUpdate() {
    Pass([](OVActor* a) { a->FixedUpdate(); });
}
void OVActorManager::CheckChannel() {
    Pass([](OVActor* a) { a->CheckChannel(); });
}
void OVActorManager::SetRenderOutline() {
    Pass([](OVActor* a) { a->SetRenderActorOutline(); });
}
void OVActorManager::HideActorForCs(bool hide) {
    Pass([hide](OVActor* a) { a->HideActorByLayer(hide); });
}

// Counts what lies in the pool ready for reuse, not registered actors; types without a pool give
// 0.
int OVActorManager::IdleCount(EActorType type) const {
    switch (type) {
        case EActorType::Player: return m_ActorsManager.Count();
        case EActorType::Monster: return m_MonstersManager.Count();
        case EActorType::NPC: return m_NpcsManager.Count();
        case EActorType::Pet: return m_PetsManager.Count();
        case EActorType::Partner: return m_RobotsManager.Count();
        case EActorType::FarmAnimal: return m_FarmAnimalManager.Count();
        case EActorType::RaceAthlete: return m_RaceAthleteManager.Count();
        default: return 0;
    }
}
