#pragma once
// The local player's actor: one object for the whole process, registered under whatever id
// the scripts add it with.

#include "actors/OVActorPlayer.h"

class OVActorMain : public OVActorPlayer {
public:
    static OVActorMain& Instance() {
        static OVActorMain s_instance;
        return s_instance;
    }
    std::int32_t GetLayer() const override { return 22; }

    // ---- Script-facing operations of the local player (OVActorScript.cpp) --------------------
    // Path finding, following and the joystick belong to the local player's own work; until it
    // is built these keep the state a script can observe.
    // The next point of the current path, clamped to a valid voxel position; the own position
    // while there is no path.
    engine::Vector3 GetNextPathPoint() const;
    bool IsNavMeshFinding() const { return false; }
    bool IsWalkableNavMeshPos(float x, float z) const;
    void FollowActor(std::uint32_t actorID, std::int32_t skillID);
    void ClearFollowActor();
    std::uint32_t FollowActorId() const { return m_FollowActorId; }
    std::int32_t FollowSkillId() const { return m_FollowSkillId; }
    void StopMove() override;
    void StopAllAction();
    void StopActionByFlyPos() {}
    void SetJoystickActive(bool active) { m_JoystickActive = active; }
    bool JoystickActive() const { return m_JoystickActive; }
    // ---- joystick (OVActorMain.cpp) ----
    // The stick's unit direction (x to the right, y up), turned into a move relative to the camera.
    void MoveByJoystick(float x, float y);
    void StopJoystick();
    // ---- end of script-facing operations -----------------------------------------------------

private:
    OVActorMain() { Type = EActorType::Main; }

    std::uint32_t m_FollowActorId = 0;
    std::int32_t m_FollowSkillId = 0;
    bool m_JoystickActive = true;
};
