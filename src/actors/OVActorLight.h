#pragma once
// A light-weight actor: a stored world position, its id and the two flags the traced UI reads.
// Its anchors stand a fixed height above the position. The rest of the light actor comes with
// its own work.

#include <cstdint>

#include "engine/math/Vector3.h"

class OVActorLight {
public:
    // How far above the position the name plate and hit numbers stand.
    static constexpr float AnchorHeight = 1.125f;

    std::uint32_t Id = 0;
    bool IsShield = false;
    bool IsHidden = false;

    engine::Vector3 Pos() const { return m_Pos; }
    void SetPos(const engine::Vector3& pos) { m_Pos = pos; }
    engine::Vector3 GetNamePos() const { return m_Pos + engine::Vector3{0, AnchorHeight, 0}; }
    engine::Vector3 GetHitPos() const { return m_Pos + engine::Vector3{0, AnchorHeight, 0}; }

private:
    engine::Vector3 m_Pos;
};
