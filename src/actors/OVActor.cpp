#include "actors/OVActor.h"

#include "behaviour/OVEventBase.h"
#include "scene/OVSceneManager.h"

OVActor::OVActor()
    : m_Events(std::make_unique<OVActorEvents>(this)), m_States(std::make_unique<OVActorStates>(this)) {}

OVActor::~OVActor() {
    // Queued events go back to their pools before the queue goes.
    if (m_Events) m_Events->Release();
}

void OVActor::PushEvent(OVEventBase* e) {
    if (!e || !m_Events) return;
    e->SetActor(this);
    m_Events->Push(e);
}

void OVActor::Update() {
    if (!DrivenByCutScene) {
        if (m_Events) m_Events->Update();
        if (m_States) m_States->Update();
    }
    OVActorBase::Update();
}

void OVActor::Reset() {
    if (m_Events) m_Events->Reset();
    if (m_States) m_States->Reset();
    Dead = false;
    OVActorBase::Reset();
}

void OVActor::Release() {
    if (m_Events) m_Events->Release();
    if (m_States) m_States->Release();
    OVActorBase::Release();
}

void OVActor::StopJump() {
    if (m_States) m_States->StopWork(OVStateBase::EStateType_Jump);
}

void OVActor::UpdateY(bool) {
    const engine::Vector3 p = Pos();
    const float y = OVSceneManager::Instance().GetTerrainY(p.x, p.z);
    if (y == OVSceneManager::NoHeight) return;
    SetPos({p.x, y, p.z});
}
