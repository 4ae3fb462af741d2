#pragma once
// The enumerations of effect records and live effects. They live in a base of OVEffect so
// that the records can name them without the live effect's header
// (OVEffect::BindType_Head and OVEffectTypes::BindType_Head are the same value).

#include <cstdint>

struct OVEffectTypes {
    // Placement of a sub-effect.
    enum EffectInstanceType : std::int32_t {
        EffectInstanceType_Stand = 0,
        EffectInstanceType_Follow = 1,
        EffectInstanceType_Trace = 2,
        EffectInstanceType_SpaceLink = 3,
        EffectInstanceType_BindToCamera = 4,
        EffectInstanceType_UIStand = 5,
    };
    // Bind point on an actor.
    enum EffectInstanceBindType : std::int32_t {
        BindType_Body = 0,
        BindType_Head = 1,
        BindType_Foot = 2,
        BindType_LeftHand = 3,
        BindType_RightHand = 4,
        BindType_Weapon = 5,
        BindType_WeaponL = 6,
        BindType_BindingConfig = 7,
        BindType_HitPoint = 8,
    };
    // Path of a trace.
    enum TraceType : std::int32_t { TraceType_Line = 0, TraceType_Parabola = 1, TraceType_Bezier = 2 };
    // Facing of a sub-effect.
    enum FollowDirectionType : std::int32_t {
        FollowDirectionType_None = 0,
        FollowDirectionType_Always = 1,
        FollowDirectionType_OnlyInit = 2,
        FollowDirectionType_Upper = 3,
    };
    // Axes of a camera shake.
    enum CameraShakeType : std::int32_t {
        CameraShakeType_NoShake = 0,
        CameraShakeType_Normal = 1,
        CameraShakeType_Horizontal = 2,
        CameraShakeType_Vertical = 3,
    };
};
