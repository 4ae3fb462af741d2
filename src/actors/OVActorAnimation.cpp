#include "actors/OVActorAnimation.h"

void OVActorAnimation::PlayAnimation(const std::string& name, AnimationPriority, WrapMode, bool) {
    if (!name.empty()) m_Current = name;
}
