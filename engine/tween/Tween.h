#pragma once
// The engine's tweens: a value, a transform's local position or one axis of it moved from a
// start to an end over a duration, with an ease (linear unless asked), advanced once per frame by
// the scaled game time (after the routines, before LateUpdate). Every tween belongs to a target
// object; a target that is destroyed ends its tweens without a further update and without their
// completion. One service for every kind of tween, so that eases and new kinds extend it in place.
//
// A tween started during a step (from an update) first moves in the next step. The last
// update of a tween gives the end value exactly, then its completion runs once. A duration of 0
// or less ends at the first step. A paused tween keeps its place and time until resumed. Stopping
// or killing a tween never runs its completion.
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

    // Eases of the elapsed share t in [0, 1]: Linear t; InSine 1 - cos(t pi / 2); InOutExpo 0 and
    // 1 at the ends, else 2^(20t - 10) / 2 below one half and (2 - 2^(10 - 20t)) / 2 from it;
    // OutCubic 1 - (1 - t)^3 (fast start, gentle arrival).
    enum class Ease { Linear, InSine, InOutExpo, OutCubic };
    static float Evaluate(Ease ease, float t);

    // 0 for a null or dead target (nothing starts).
    TweenId Value(const Object* target, float from, float to, float duration, ValueUpdate onUpdate);
    TweenId Value(const Object* target, float from, float to, float duration, Ease ease, ValueUpdate onUpdate);
    // Runs `call` once when `delay` seconds of scaled game time have passed (at the first step for
    // a delay of 0 or less); a tween without updates, so Stop and KillAll of the target cancel it
    // and a destroyed target drops it. 0 for a null or dead target or an empty call.
    TweenId DelayedCall(const Object* target, float delay, std::function<void()> call);
    // Moves the transform's local position from where it is at the start to `to`.
    TweenId MoveLocal(Transform* target, const Vector3& to, float duration, Ease ease = Ease::Linear);
    // Moves one axis of the local position (0 x, 1 y, 2 z) from where it is at the start to `to`;
    // the other two axes stay free for others to move. 0 for an axis outside 0..2.
    TweenId MoveLocalAxis(Transform* target, int axis, float to, float duration, Ease ease = Ease::Linear);
    TweenId MoveLocalX(Transform* target, float to, float duration, Ease ease = Ease::Linear) {
        return MoveLocalAxis(target, 0, to, duration, ease);
    }
    TweenId MoveLocalY(Transform* target, float to, float duration, Ease ease = Ease::Linear) {
        return MoveLocalAxis(target, 1, to, duration, ease);
    }
    TweenId MoveLocalZ(Transform* target, float to, float duration, Ease ease = Ease::Linear) {
        return MoveLocalAxis(target, 2, to, duration, ease);
    }

    // Runs once, after the tween's last update; replaces an earlier one. Ignored for a tween that
    // has ended.
    void OnComplete(TweenId id, std::function<void()> onComplete);
    void Pause(TweenId id);
    void Resume(TweenId id);
    bool IsPaused(TweenId id) const;

    void Stop(TweenId id);
    // Ends every tween of the target (a transform's tweens count as its object's and the other
    // way round), without their completion; answers how many ended.
    std::size_t KillAll(const Object* target);
    bool IsRunning(TweenId id) const;
    // Tweens not yet ended (those of dead targets count until the next step).
    std::size_t Count() const;

    // Advances every tween by dt seconds; updates that throw are logged and end their tween.
    void Step(float dt);
    void Clear();

private:
    struct Entry {
        TweenId id = 0;
        Object::LifeHandle life;
        const Object* target = nullptr;  // compared only, for KillAll
        Ease ease = Ease::Linear;
        bool paused = false;
        std::function<void()> onComplete;
        float elapsed = 0;
        float duration = 0;
        float from = 0, to = 0;
        ValueUpdate onValue;
        // Local-position tweens.
        Transform* transform = nullptr;
        int axis = -1;  // -1: all three
        bool started = false;
        Vector3 start, end;
        bool ended = false;
    };
    TweenId Add(Entry entry);
    bool Advance(Entry& e, float dt);
    Entry* Find(TweenId id);
    const Entry* Find(TweenId id) const;

    std::vector<Entry> m_Tweens;
    std::vector<Entry> m_Added;
    TweenId m_Next = 0;
    bool m_Stepping = false;
};

}  // namespace engine
