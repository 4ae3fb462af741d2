// The UI that follows actors, drops and world points, and the conversions between world, screen
// and UI coordinates it shares with the node handle and the scripts.
//
// The update after every frame is cheap where it can be: nothing while the 3D view is off; one
// projection per actor, reused for all its nodes; fixed points moved only while the camera
// moves; while the camera stands still, hidden actors' UI is moved for one in every 1 to 5 of
// them per frame; drop labels laid out only in a frame where a drop newly needs its spot, else
// each label goes back to its cached spot.

#include <algorithm>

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

void OVUIManager::UpdateTrace() {
    engine::Camera* cam = MainCamera();
    if (!cam || !cam->IsEnabled()) return;

    hidenUpdate = 0;
    // From 0: 2, 4, 1, 3, 5, 2, ...
    hidenUpdateIndex = ((hidenUpdateIndex + 1) % 5) + 1;
    const bool stopped = OVCameraManager::Instance().IsCameraStopped();
    OVActorManager& actors = OVActorManager::Instance();
    OVActorLightManager& lights = OVActorLightManager::Instance();
    OVPub& pub = OVPub::Instance();

    // ---- actors
    s_removeList.clear();
    for (auto& [actorID, list] : m_dicTraceActor) {
        auto shield = m_dicTraceActorShield.find(actorID);
        if (shield != m_dicTraceActorShield.end() && shield->second) {
            HideAndStop(list);
            s_removeList.push_back(actorID);
            continue;
        }
        OVActor* full = actors.FindActor(actorID);
        OVActorLight* light = full ? nullptr : lights.FindActor(actorID);
        OVActorBase* pubActor = (full || light || !pub.InPub) ? nullptr : pub.FindActor(actorID);
        if (!full && !light && !pubActor) {
            HideAndStop(list);
            s_removeList.push_back(actorID);
            continue;
        }
        if (stopped) {
            const bool hidden = full    ? (full->IsShield || OVUITrace::IsHidden(*full))
                                : light ? (light->IsShield || light->IsHidden)
                                        : false;
            if (hidden) {
                ++hidenUpdate;
                if (hidenUpdate % hidenUpdateIndex != 0) continue;
            }
        }
        const engine::Vector3 namePos = full    ? full->GetNamePos()
                                        : light ? light->GetNamePos()
                                                : pubActor->GetHeadPos() + engine::Vector3{0, 0.5f, 0};
        const engine::Vector3 screen = cam->WorldToScreenPoint(namePos);
        const bool inScreen = IsInUIScreen(screen);
        const engine::Vector2 screenVec = inScreen ? GetUIPosByScreenPos(screen.x, screen.y) : engine::Vector2{0, 0};
        // By index: showing or hiding a node may run scripts that change this list.
        for (std::size_t i = 0; i < list.size();) {
            OVUIObject* node = list[i].UIObj.Get();
            if (!node) {
                list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            if (inScreen) {
                if (engine::RectTransform* rect = node->rectTrans())
                    rect->SetAnchoredPosition(screenVec + node->TraceOffset);
                node->SetVisible(true);
            } else {
                node->SetVisible(false);
            }
            ++i;
        }
    }
    for (std::uint32_t id : s_removeList) m_dicTraceActor.erase(id);
    s_removeList.clear();

    // ---- fixed points: nothing there moves while the camera stands still
    if (!stopped) {
        for (std::size_t i = 0; i < m_listTracePos.size();) {
            OVUIObject* node = m_listTracePos[i].UIObj.Get();
            if (!node) {
                m_listTracePos.erase(m_listTracePos.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            node->SetVisible(SetUIPosByWorldPos(node, m_listTracePos[i].WorldPos));
            ++i;
        }
    }

    // ---- drop labels
    std::erase_if(m_listTraceDrop, [](const TraceDropData& d) { return !d.UIObj; });
    if (m_listTraceDrop.empty()) return;
    OVDropManager& drops = OVDropManager::Instance();
    const engine::Vector3 playerPos = LocalPlayerPos();
    // Labels of live drops first, nearest first; equal ones keep their order.
    std::stable_sort(m_listTraceDrop.begin(), m_listTraceDrop.end(),
                     [&drops, &playerPos](const TraceDropData& l, const TraceDropData& r) {
                         const OVDrop* dl = drops.GetDrop(l.DropID);
                         const OVDrop* dr = drops.GetDrop(r.DropID);
                         if (!dl || !dr) return dl && !dr;
                         return (dl->Pos() - playerPos).sqrMagnitude() < (dr->Pos() - playerPos).sqrMagnitude();
                     });
    bool layout = false;
    for (TraceDropData& label : m_listTraceDrop) {
        label.CanGetUIPos = false;
        OVDrop* drop = drops.GetDrop(label.DropID);
        if (drop && !drop->CanFixUIPos()) {
            drop->UIPosFixed();
            layout = true;
        }
    }

    // Placing may run scripts that change the list: by index, checked each time.
    if (layout) {
        const int stepCount = OVInternalConfig::Instance().DropItemStepCount;
        const float stepLength = OVInternalConfig::Instance().DropItemStepLength;
        for (std::size_t i = 0; i < m_listTraceDrop.size(); ++i) {
            TraceDropData& label = m_listTraceDrop[i];
            const OVDrop* drop = drops.GetDrop(label.DropID);
            if (!drop) continue;
            const engine::Vector3 dropPos = drop->Pos();
            const engine::Vector3 dir = (dropPos - label.InitMainPos).normalized();
            const engine::Vector2 size = RectSize(label.UIObj.Get());
            for (int j = 0; j < stepCount; ++j) {
                const engine::Vector3 candidate = dropPos + dir * (static_cast<float>(j) * stepLength);
                engine::Vector2 ui;
                if (!GetUIPosByWorldPos(candidate, ui)) break;
                bool taken = false;
                for (std::size_t k = 0; k < i && !taken; ++k) {
                    const TraceDropData& other = m_listTraceDrop[k];
                    taken = other.CanGetUIPos && IsIntersect(other.UIPos, RectSize(other.UIObj.Get()), ui, size);
                }
                if (taken) continue;
                label.UIPos = ui;
                label.CanGetUIPos = true;
                label.CachePos = candidate;
                break;
            }
        }
        for (std::size_t i = 0; i < m_listTraceDrop.size(); ++i) {
            OVUIObject* node = m_listTraceDrop[i].UIObj.Get();
            if (!node) continue;
            if (m_listTraceDrop[i].CanGetUIPos) {
                if (engine::RectTransform* rect = node->rectTrans())
                    rect->SetAnchoredPosition(m_listTraceDrop[i].UIPos);
            } else {
                node->SetActive(false);
            }
        }
        return;
    }
    for (std::size_t i = 0; i < m_listTraceDrop.size(); ++i) {
        OVUIObject* node = m_listTraceDrop[i].UIObj.Get();
        if (!node || !drops.GetDrop(m_listTraceDrop[i].DropID)) continue;
        engine::Vector2 ui;
        if (GetUIPosByWorldPos(m_listTraceDrop[i].CachePos, ui)) {
            if (engine::RectTransform* rect = node->rectTrans()) rect->SetAnchoredPosition(ui);
        } else {
            node->SetActive(false);
        }
    }
}
