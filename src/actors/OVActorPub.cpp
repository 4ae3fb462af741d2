#include "actors/OVActorPub.h"

#include "core/OVGlobal.h"
#include "script/OVLuaHandleTable.h"

OVActorPub::OVActorPub() { Type = EActorType::Pub; }

void OVActorPub::RefreshBaseObject() {
    OVActorBase::RefreshBaseObject();
    if (engine::GameObject* go = ActorObject.Get()) OVGlobal::SetToLayer(go, LayerPubActor);
}

std::intptr_t OVActorPub::GetLuaIntPtr() {
    if (m_luaHandle == 0) {
        // The table shares ownership with the pub: the actor outlives its removal while any
        // handle can still reach it. Made outside a shared owner (a test's stack object), the
        // actor gets no handle.
        std::shared_ptr<OVActorPub> self = weak_from_this().lock();
        if (self) m_luaHandle = OVLuaHandleTable::Instance().Add(self);
    }
    return m_luaHandle;
}
