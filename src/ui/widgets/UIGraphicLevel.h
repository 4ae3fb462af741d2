#pragma once
// The UI graphic level: weak devices run the UI at a lower level, and components that cost more
// than they add there switch themselves off. Each gated class keeps one level for all its
// instances (its SystemGraphicLevel, which the scripts set) and each instance names the level it
// needs (SelfGraphicLevel); an instance is on when the class's level reaches its own.

#include <cstdint>

enum class EUIGraphicLevel : std::int32_t { Level_Low = 1, Level_Medium = 2, Level_High = 3 };

namespace uigraphic {

inline bool IsOn(EUIGraphicLevel system, EUIGraphicLevel self) {
    return static_cast<std::int32_t>(system) >= static_cast<std::int32_t>(self);
}

// Any number from a script or a bundle, kept as it is (levels outside 1..3 still compare).
inline EUIGraphicLevel FromInt(std::int32_t level) { return static_cast<EUIGraphicLevel>(level); }

}  // namespace uigraphic
