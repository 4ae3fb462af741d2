#pragma once
// The quality level the project offers and the vertical-sync setting. Nothing is
// drawn, so a level only changes what code reads back; the values keep the
// engine's rules: a level outside the offered range is clamped into it, and the
// sync count takes 0 (off) to 4 (every fourth blank).

#include <string>
#include <vector>

namespace engine {

class QualitySettings {
public:
    // The project's levels, lowest first; the last one is the start level.
    static const std::vector<std::string>& names();
    static int LevelCount() { return static_cast<int>(names().size()); }

    static int GetQualityLevel();
    // Clamped into 0 .. LevelCount() - 1. applyExpensiveChanges is accepted for the
    // engine's signature; with nothing rendered there is nothing expensive to redo.
    static void SetQualityLevel(int level, bool applyExpensiveChanges = true);

    static constexpr int DefaultVSyncCount = 1;
    static int vSyncCount();
    // Clamped into 0 .. 4.
    static void SetVSyncCount(int count);

    // Back to the start level and the default sync count.
    static void ResetForTests();
};

}  // namespace engine
