// The UI that follows actors, drops and world points, and the conversions between world, screen
// and UI coordinates it shares with the node handle and the scripts.
//
// The update after every frame is cheap where it can be: nothing while the 3D view is off; one
// projection per actor, reused for all its nodes; fixed points moved only while the camera
// moves; while the camera stands still, hidden actors' UI is moved for one in every 1 to 5 of
// them per frame; drop labels laid out only in a frame where a drop newly needs its spot, else
// each label goes back to its cached spot.

#include <algorithm>
#include <optional>

#include "actors/OVActor.h"
#include "actors/OVActorLightManager.h"
#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "actors/OVPub.h"
#include "camera/OVCameraManager.h"
#include "core/OVInternalConfig.h"
#include "effects/OVDropManager.h"
#include "engine/core/Screen.h"
#include "ui/OVUIManager.h"
#include "ui/OVUIObject.h"
#include "ui/OVUIObjectTrace.h"

namespace {

engine::Vector3 LocalPlayerPos() {
    OVActorMain* main = OVActorManager::Instance().GetMainActor();
    return main ? main->Pos() : engine::Vector3{};
}

void HideAndStop(std::vector<OVUIManager::TraceNode>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (OVUIObject* node = list[i].UIObj.Get()) {
            node->SetVisible(false);
            node->IsTracing = false;
        }
    }
}

engine::Vector2 RectSize(OVUIObject* node) {
    engine::RectTransform* rect = node ? node->rectTrans() : nullptr;
    return rect ? rect->rect().size() : engine::Vector2{0, 0};
}

}  // namespace

// ---------------------------------------------------------------- conversions

bool OVUIManager::IsInUIScreen(const engine::Vector3& screenPos) {
    if (screenPos.z < 0) return false;
    const float w = static_cast<float>(engine::Screen::width());
    const float h = static_cast<float>(engine::Screen::height());
    return screenPos.x >= -0.25f * w && screenPos.x <= 1.25f * w && screenPos.y >= -0.5f * h && screenPos.y <= 1.5f * h;
}

bool OVUIManager::GetUIPosByWorldPos(const engine::Vector3& worldPos, engine::Vector2& pos) {
    pos = {0, 0};
    engine::Camera* cam = MainCamera();
    if (!cam) return false;
    const engine::Vector3 screen = cam->WorldToScreenPoint(worldPos);
    if (!IsInUIScreen(screen)) return false;
    pos = GetUIPosByScreenPos(screen.x, screen.y);
    return true;
}

engine::Vector2 OVUIManager::GetUIPosByWorldPos(const engine::Vector3& worldPos) {
    engine::Vector2 pos;
    GetUIPosByWorldPos(worldPos, pos);
    return pos;
}

bool OVUIManager::SetUIPosByWorldPos(OVUIObject* uiobj, const engine::Vector3& worldPos) {
    if (!uiobj) return false;
    engine::RectTransform* rect = uiobj->rectTrans();
    if (!rect) return false;
    engine::Vector2 pos;
    if (!GetUIPosByWorldPos(worldPos, pos)) return false;
    rect->SetAnchoredPosition(pos);
    return true;
}

bool OVUIManager::IsIntersect(const engine::Vector2& centerL, const engine::Vector2& sizeL,
                              const engine::Vector2& centerR, const engine::Vector2& sizeR) {
    return std::abs(2 * (centerL.x - centerR.x)) < sizeL.x + sizeR.x &&
           std::abs(2 * (centerL.y - centerR.y)) < sizeL.y + sizeR.y;
}

// ---------------------------------------------------------------- start and stop

void OVUIManager::AddTraceActorID(OVUIObject* uiObj, std::uint32_t actorID) {
    if (!uiObj) return;
    m_dicTraceActor[actorID].push_back({engine::Ref<OVUIObject>(uiObj), uiObj->GetInstanceID()});
    bool placed = false;
    if (OVActor* actor = OVActorManager::Instance().FindActor(actorID)) {
        placed = SetUIPosByWorldPos(uiObj, actor->GetNamePos());
    } else if (OVActorLight* light = OVActorLightManager::Instance().FindActor(actorID)) {
        placed = SetUIPosByWorldPos(uiObj, light->GetNamePos());
    } else if (OVPub::Instance().InPub) {
        if (OVActorBase* pub = OVPub::Instance().FindActor(actorID))
            placed = SetUIPosByWorldPos(uiObj, pub->GetNamePos());
    }
    uiObj->SetVisible(placed);
    m_dicTraceActorShield.emplace(actorID, false);
}

void OVUIManager::AddTraceWorldPos(OVUIObject* uiObj, const engine::Vector3& worldPos) {
    if (!uiObj) return;
    m_listTracePos.push_back({worldPos, engine::Ref<OVUIObject>(uiObj), uiObj->GetInstanceID()});
    uiObj->SetVisible(SetUIPosByWorldPos(uiObj, worldPos));
}

void OVUIManager::AddTraceDropItem(OVUIObject* uiObj, std::int32_t dropID) {
    if (!uiObj) return;
    TraceDropData data;
    data.DropID = dropID;
    data.UIObj = engine::Ref<OVUIObject>(uiObj);
    data.NodeId = uiObj->GetInstanceID();
    data.InitMainPos = LocalPlayerPos();
    data.CachePos = data.InitMainPos;
    m_listTraceDrop.push_back(data);
    if (OVDrop* drop = OVDropManager::Instance().GetDrop(dropID))
        SetUIPosByWorldPos(uiObj, drop->Pos());
    else
        uiObj->SetActive(false);
}

void OVUIManager::RemoveTrace(OVUIObject* uiObj, std::uint32_t actorID) {
    if (!uiObj) return;
    const int id = uiObj->GetInstanceID();
    if (actorID != 0) {
        if (auto it = m_dicTraceActor.find(actorID); it != m_dicTraceActor.end())
            std::erase_if(it->second, [id](const TraceNode& n) { return n.NodeId == id; });
    }
    if (auto it = std::find_if(m_listTracePos.begin(), m_listTracePos.end(),
                               [id](const TracePosData& d) { return d.NodeId == id; });
        it != m_listTracePos.end())
        m_listTracePos.erase(it);
    if (auto it = std::find_if(m_listTraceDrop.begin(), m_listTraceDrop.end(),
                               [id](const TraceDropData& d) { return d.NodeId == id; });
        it != m_listTraceDrop.end()) {
        m_listTraceDrop.erase(it);
        uiObj->IsTracing = false;
        uiObj->SetActive(false);
    }
}

void OVUIManager::RemoveTraceDrop(std::int32_t dropID) {
    auto it = std::find_if(m_listTraceDrop.begin(), m_listTraceDrop.end(),
                           [dropID](const TraceDropData& d) { return d.DropID == dropID; });
    if (it == m_listTraceDrop.end()) return;
    engine::Ref<OVUIObject> node = it->UIObj;
    m_listTraceDrop.erase(it);
    if (OVUIObject* obj = node.Get()) {
        obj->IsTracing = false;
        obj->SetVisible(false);
    }
}

void OVUIManager::ActiveTrace(std::int32_t dropID) {
    auto it = std::find_if(m_listTraceDrop.begin(), m_listTraceDrop.end(),
                           [dropID](const TraceDropData& d) { return d.DropID == dropID; });
    if (it == m_listTraceDrop.end()) return;
    if (OVUIObject* obj = it->UIObj.Get()) obj->SetActive(true);
}

void OVUIManager::SetTraceActorShield(std::uint32_t actorID, bool isShield) {
    m_dicTraceActorShield[actorID] = isShield;
    auto it = m_dicTraceActor.find(actorID);
    if (it == m_dicTraceActor.end()) return;
    auto& list = it->second;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (OVUIObject* node = list[i].UIObj.Get()) {
            node->SetVisible(!isShield);
            node->IsTracing = !isShield;
        }
    }
}

void OVUIManager::ForgetTraceNode(int instanceId) {
    for (auto& [actor, list] : m_dicTraceActor)
        std::erase_if(list, [instanceId](const TraceNode& n) { return n.NodeId == instanceId; });
    std::erase_if(m_listTracePos, [instanceId](const TracePosData& d) { return d.NodeId == instanceId; });
    std::erase_if(m_listTraceDrop, [instanceId](const TraceDropData& d) { return d.NodeId == instanceId; });
}

// ---------------------------------------------------------------- after every frame

namespace {

// A traced actor as found: a full actor, else a light one, else (in the pub) a pub actor.
struct TracedActor {
    OVActor* full = nullptr;
    OVActorLight* light = nullptr;
    OVActorBase* pubActor = nullptr;

    explicit operator bool() const { return full || light || pubActor; }
    bool Hidden() const {
        return full    ? (full->IsShield || OVUITrace::IsHidden(*full))
               : light ? (light->IsShield || light->IsHidden)
                       : false;
    }
    engine::Vector3 NamePos() const {
        return full    ? full->GetNamePos()
               : light ? light->GetNamePos()
                       : pubActor->GetHeadPos() + engine::Vector3{0, 0.5f, 0};
    }
};

TracedActor FindTracedActor(std::uint32_t id, OVActorManager& actors, OVActorLightManager& lights, OVPub& pub) {
    TracedActor a;
    a.full = actors.FindActor(id);
    a.light = a.full ? nullptr : lights.FindActor(id);
    a.pubActor = (a.full || a.light || !pub.InPub) ? nullptr : pub.FindActor(id);
    return a;
}

// Shows an actor's nodes at the UI spot (each moved by its own offset), or hides them all when
// the actor is off the extended screen; nodes that are gone leave the list.
void PlaceNodes(std::vector<OVUIManager::TraceNode>& list, const std::optional<engine::Vector2>& spot) {
    // By index: showing or hiding a node may run scripts that change this list.
    for (std::size_t i = 0; i < list.size();) {
        OVUIObject* node = list[i].UIObj.Get();
        if (!node) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (spot) {
            if (engine::RectTransform* rect = node->rectTrans()) rect->SetAnchoredPosition(*spot + node->TraceOffset);
            node->SetVisible(true);
        } else {
            node->SetVisible(false);
        }
        ++i;
    }
}

void TraceFixedPoints(OVUIManager& ui) {
    auto& points = ui.m_listTracePos;
    for (std::size_t i = 0; i < points.size();) {
        OVUIObject* node = points[i].UIObj.Get();
        if (!node) {
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        node->SetVisible(ui.SetUIPosByWorldPos(node, points[i].WorldPos));
        ++i;
    }
}

// Labels of live drops first, nearest to the player first; equal ones keep their order.
void SortDropLabels(std::vector<OVUIManager::TraceDropData>& labels, OVDropManager& drops,
                    const engine::Vector3& playerPos) {
    std::stable_sort(labels.begin(), labels.end(),
                     [&drops, &playerPos](const OVUIManager::TraceDropData& l, const OVUIManager::TraceDropData& r) {
                         const OVDrop* dl = drops.GetDrop(l.DropID);
                         const OVDrop* dr = drops.GetDrop(r.DropID);
                         if (!dl || !dr) return dl && !dr;
                         return (dl->Pos() - playerPos).sqrMagnitude() < (dr->Pos() - playerPos).sqrMagnitude();
                     });
}

// Every label's spot is forgotten; true when a drop newly needs its spot (it is marked as having
// one, so that the next frames keep the cached spots).
bool ForgetSpots(std::vector<OVUIManager::TraceDropData>& labels, OVDropManager& drops) {
    bool layout = false;
    for (OVUIManager::TraceDropData& label : labels) {
        label.CanGetUIPos = false;
        OVDrop* drop = drops.GetDrop(label.DropID);
        if (drop && !drop->CanFixUIPos()) {
            drop->UIPosFixed();
            layout = true;
        }
    }
    return layout;
}

// The label's spot: the first of stepCount points from the drop on, away from where the player
// stood when the label came, that the labels before it leave free; none once a point is off the
// extended screen.
void SeekFreeSpot(OVUIManager& ui, std::vector<OVUIManager::TraceDropData>& labels, std::size_t i,
                  const engine::Vector3& dropPos, int stepCount, float stepLength) {
    OVUIManager::TraceDropData& label = labels[i];
    const engine::Vector3 dir = (dropPos - label.InitMainPos).normalized();
    const engine::Vector2 size = RectSize(label.UIObj.Get());
    for (int j = 0; j < stepCount; ++j) {
        const engine::Vector3 candidate = dropPos + dir * (static_cast<float>(j) * stepLength);
        engine::Vector2 spot;
        if (!ui.GetUIPosByWorldPos(candidate, spot)) break;
        bool taken = false;
        for (std::size_t k = 0; k < i && !taken; ++k) {
            const OVUIManager::TraceDropData& other = labels[k];
            taken = other.CanGetUIPos && OVUIManager::IsIntersect(other.UIPos, RectSize(other.UIObj.Get()), spot, size);
        }
        if (taken) continue;
        label.UIPos = spot;
        label.CanGetUIPos = true;
        label.CachePos = candidate;
        break;
    }
}

void LayOutDropLabels(OVUIManager& ui, OVDropManager& drops) {
    auto& labels = ui.m_listTraceDrop;
    const int stepCount = OVInternalConfig::Instance().DropItemStepCount;
    const float stepLength = OVInternalConfig::Instance().DropItemStepLength;
    // Placing may run scripts that change the list: by index, checked each time.
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const OVDrop* drop = drops.GetDrop(labels[i].DropID);
        if (!drop) continue;
        SeekFreeSpot(ui, labels, i, drop->Pos(), stepCount, stepLength);
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        OVUIObject* node = labels[i].UIObj.Get();
        if (!node) continue;
        if (labels[i].CanGetUIPos) {
            if (engine::RectTransform* rect = node->rectTrans()) rect->SetAnchoredPosition(labels[i].UIPos);
        } else {
            node->SetActive(false);
        }
    }
}

void PlaceDropLabelsAtCache(OVUIManager& ui, OVDropManager& drops) {
    auto& labels = ui.m_listTraceDrop;
    for (std::size_t i = 0; i < labels.size(); ++i) {
        OVUIObject* node = labels[i].UIObj.Get();
        if (!node || !drops.GetDrop(labels[i].DropID)) continue;
        engine::Vector2 spot;
        if (ui.GetUIPosByWorldPos(labels[i].CachePos, spot)) {
            if (engine::RectTransform* rect = node->rectTrans()) rect->SetAnchoredPosition(spot);
        } else {
            node->SetActive(false);
        }
    }
}

void TraceDropLabels(OVUIManager& ui) {
    auto& labels = ui.m_listTraceDrop;
    std::erase_if(labels, [](const OVUIManager::TraceDropData& d) { return !d.UIObj; });
    if (labels.empty()) return;
    OVDropManager& drops = OVDropManager::Instance();
    SortDropLabels(labels, drops, LocalPlayerPos());
    if (ForgetSpots(labels, drops))
        LayOutDropLabels(ui, drops);
    else
        PlaceDropLabelsAtCache(ui, drops);
}

}  // namespace

void OVUIManager::UpdateTrace() {
    engine::Camera* cam = MainCamera();
    if (!cam || !cam->IsEnabled()) return;

    hidenUpdate = 0;
    // From 0: 2, 4, 1, 3, 5, 2, ...
    hidenUpdateIndex = ((hidenUpdateIndex + 1) % 5) + 1;
    const bool stopped = OVCameraManager::Instance().IsCameraStopped();
    TraceActors(*cam, stopped);
    // Nothing at a fixed point moves while the camera stands still.
    if (!stopped) TraceFixedPoints(*this);
    TraceDropLabels(*this);
}

void OVUIManager::TraceActors(engine::Camera& cam, bool stopped) {
    OVActorManager& actors = OVActorManager::Instance();
    OVActorLightManager& lights = OVActorLightManager::Instance();
    OVPub& pub = OVPub::Instance();
    s_removeList.clear();
    for (auto& [actorID, list] : m_dicTraceActor) {
        auto shield = m_dicTraceActorShield.find(actorID);
        const bool shielded = shield != m_dicTraceActorShield.end() && shield->second;
        const TracedActor actor = shielded ? TracedActor{} : FindTracedActor(actorID, actors, lights, pub);
        if (!actor) {
            HideAndStop(list);
            s_removeList.push_back(actorID);
            continue;
        }
        if (stopped && actor.Hidden()) {
            ++hidenUpdate;
            if (hidenUpdate % hidenUpdateIndex != 0) continue;
        }
        const engine::Vector3 screen = cam.WorldToScreenPoint(actor.NamePos());
        PlaceNodes(list, IsInUIScreen(screen) ? std::optional(GetUIPosByScreenPos(screen.x, screen.y)) : std::nullopt);
    }
    for (std::uint32_t id : s_removeList) m_dicTraceActor.erase(id);
    s_removeList.clear();
}
