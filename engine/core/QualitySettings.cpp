/*
 * Holds the quality level and sync count in one process-wide state. The setters clamp before
 * storing, so a level read back can index names() directly.
 */
#include "engine/core/QualitySettings.h"

#include <algorithm>

namespace engine {

namespace {

struct QualityState {
    // Index of "Ultra", the last of the six names; it has to move with the list's length.
    int level = 5;
    int vSyncCount = QualitySettings::DefaultVSyncCount;
};

QualityState& State() {
    static QualityState s_state;
    return s_state;
}

}  // namespace

const std::vector<std::string>& QualitySettings::names() {
    static const std::vector<std::string> s_names{"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
    return s_names;
}

int QualitySettings::GetQualityLevel() { return State().level; }

void QualitySettings::SetQualityLevel(int level, bool applyExpensiveChanges) {
    (void)applyExpensiveChanges;
    // With six levels, 9 is stored as 5 and -1 as 0.
    State().level = std::clamp(level, 0, LevelCount() - 1);
}

int QualitySettings::vSyncCount() { return State().vSyncCount; }
void QualitySettings::SetVSyncCount(int count) { State().vSyncCount = std::clamp(count, 0, 4); }

void QualitySettings::ResetForTests() { State() = QualityState{}; }

}  // namespace engine
