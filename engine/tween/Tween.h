#pragma once
// The engine's tweens: a value or a transform's local position moved from a start to an end
// over a duration, linearly, advanced once per frame by the scaled game time (after the
// routines, before LateUpdate). Every tween belongs to a target object; a target that is
// destroyed ends its tweens without a further update. One service for every kind of tween, so
// that eases and new kinds extend it in place.
//
// A tween started during a step (from an update) first moves in the next step. The last
// update of a tween gives the end value exactly. A duration of 0 or less ends at the first step.
//
// Main thread only.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/Object.h"
#include "engine/scene/Transform.h"

namespace engine {

using TweenId = std::uint64_t;

class TweenService {
public:
    static TweenService& Instance();

    // Called with each value; returning false ends the tween there.
    using ValueUpdate = std::function<bool(float)>;

    // 0 for a null or dead target (nothing starts).
    TweenId Value(const Object* target, float from, float to, float duration, ValueUpdate onUpdate);
    // Moves the transform's local position from where it is at the start to `to`.
    TweenId MoveLocal(Transform* target, const Vector3& to, float duration);

    void Stop(TweenId id);
    bool IsRunning(TweenId id) const;
    // Tweens not yet ended (those of dead targets count until the next step).
    std::size_t Count() const;

    // Advances every tween by dt seconds; updates that throw are logged and end their tween.
    void Step(float dt);
    void Clear();

private:
    struct Entry {
        TweenId id = 0;
        std::shared_ptr<const Object::Life> life;
        float elapsed = 0;
        float duration = 0;
        float from = 0, to = 0;
        ValueUpdate onValue;
        // Local-position tweens.
        Transform* transform = nullptr;
        bool started = false;
        Vector3 start, end;
        bool ended = false;
    };
    TweenId Add(Entry entry);
    bool Advance(Entry& e, float dt);

    std::vector<Entry> m_Tweens;
    std::vector<Entry> m_Added;
    TweenId m_Next = 0;
    bool m_Stepping = false;
};

}  // namespace engine
