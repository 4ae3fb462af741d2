// Who an actor's sounds are played for: the audio manager ranks the same-name limit by it.

#include "actors/OVActorBase.h"
#include "actors/OVActorMonster.h"

OVSoundCasterKind OVActorBase::SoundCasterKind() const {
    if (IsRole()) return OVSoundCasterKind::LocalPlayer;
    if (IsMonster()) {
        const auto* monster = dynamic_cast<const OVActorMonster*>(this);
        if (monster && monster->IsBoss()) return OVSoundCasterKind::BossMonster;
        return OVSoundCasterKind::Other;
    }
    if (IsCRPlayer()) return OVSoundCasterKind::CreateRole;
    return OVSoundCasterKind::Other;
}
