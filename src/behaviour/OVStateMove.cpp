#include "behaviour/OVStateMove.h"

#include "actors/OVActor.h"
#include "behaviour/OVActorEvents.h"

void OVStateMove::Stop() {
    if (Finished()) return;
    End();
    if (m_Actor && m_Actor->GetEvents()) m_Actor->GetEvents()->ClearEvent(OVEventBase::Move);
}
