#pragma once
// One loot drop: the values it was made with, its birth position on the ground, the object that
// shows it once there is one, and whether its label has been laid out. Flying in, staying,
// pick-up and the object's load come with the drop's own work.

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/scene/GameObject.h"

class OVDrop {
public:
    std::int32_t ID = 0;
    std::uint32_t OwnerId = 0;
    std::int32_t ModelType = 0;
    std::string ModelFile;
    float ModelScale = 1;
    std::int32_t Quality = 0;
    engine::Vector3 CenterPos;
    engine::Vector3 BirthPos;
    float Delay = 0;
    float Life = 0;
    std::string ShowNum;
    std::int32_t EffectId = 0;
    float EffectScale = 1;
    float HeightParam = 0;
    float FlyInDist = 0;
    std::string FlyInAnim;
    std::string FlyOutAnim;
    std::string FlySuperOutAnim;
    std::string StayAnim;
    bool PickedUp = false;
    engine::Ref<engine::GameObject> DropObject;

    // The object's world position, or the birth position while it has no object.
    engine::Vector3 Pos() const;
    // Whether the label has been laid out once (false for a new drop).
    bool CanFixUIPos() const { return m_UIPosFixed; }
    void UIPosFixed() { m_UIPosFixed = true; }

private:
    bool m_UIPosFixed = false;
};
