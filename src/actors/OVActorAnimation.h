#pragma once
// The actor's animation driver: binds to the actor's model and plays named states. The clip
// layers, cross-fades and on-demand clips come with the animation's own work.

#include <cstdint>
#include <string>

class OVActorBase;

class OVActorAnimation {
public:
    enum class AnimationPriority : std::int32_t { Lowest = 0, Lower = 1, Low = 2, Normal = 3, High = 4, Higher = 5, Highest = 6 };
    enum class WrapMode : std::int32_t { Default = 0, Once = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

    explicit OVActorAnimation(OVActorBase* actor) : m_Actor(actor) {}

    void SetAnimation(OVActorBase* actor) { m_Actor = actor; }
    // Remembers the state asked for; an empty name plays nothing.
    void PlayAnimation(const std::string& name, AnimationPriority priority, WrapMode wrap, bool upperBody);
    void Update() {}
    void Reset() { m_Current.clear(); }
    void Release() {
        m_Current.clear();
        m_Actor = nullptr;
    }

    const std::string& CurrentAnimation() const { return m_Current; }
    OVActorBase* Actor() const { return m_Actor; }

private:
    OVActorBase* m_Actor;
    std::string m_Current;
};
