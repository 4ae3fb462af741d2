/*
 * Puts a recording function in place of the voxel base's effect player, and takes it out again on
 * destruction.
 */
#include "tests/support/FakeEffectPlay.h"

#include "engine/core/Time.h"
#include "voxel/OVVoxelBase.h"

namespace ovtest {

FakeEffectPlay::FakeEffectPlay() {
    OVVoxelBase::SetEffectPlayer([this](std::int32_t id, std::uint32_t casterId, const engine::Vector3& pos,
                                        float scale, bool force, float angle) {
        m_Plays.push_back({id, casterId, pos, scale, force, angle, engine::Time::time()});
        // Ids count up from 1; a refused play is recorded but uses no id.
        return m_Refuse ? -1 : ++m_Next;
    });
}

FakeEffectPlay::~FakeEffectPlay() { OVVoxelBase::SetEffectPlayer(nullptr); }

}  // namespace ovtest
