#include "tests/support/FakeFloor.h"

#include <cmath>

#include "core/OVEventManager.h"

namespace ovtest {

FakeFloor::FakeFloor(int cellsX, int cellsZ, float height, std::int32_t mask)
    : m_X(cellsX), m_Z(cellsZ), m_Heights(static_cast<std::size_t>(cellsX * cellsZ), height),
      m_Masks(static_cast<std::size_t>(cellsX * cellsZ), mask) {}

int FakeFloor::IndexOf(float x, float z) const {
    if (!(x >= 0) || !(z >= 0)) return -1;
    const int cx = static_cast<int>(std::floor(x / Cell)), cz = static_cast<int>(std::floor(z / Cell));
    if (cx >= m_X || cz >= m_Z) return -1;
    return cz * m_X + cx;
}

void FakeFloor::SetCell(int cx, int cz, float height, std::int32_t mask) {
    if (cx < 0 || cz < 0 || cx >= m_X || cz >= m_Z) return;
    m_Heights[static_cast<std::size_t>(cz * m_X + cx)] = height;
    m_Masks[static_cast<std::size_t>(cz * m_X + cx)] = mask;
}

bool FakeFloor::GetHeightByPos(float x, float z, float& height) const {
    const int i = IndexOf(x, z);
    if (i < 0) return false;
    height = m_Heights[static_cast<std::size_t>(i)];
    return true;
}

std::int32_t FakeFloor::GetMapMaskByPos(float x, float z) const {
    const int i = IndexOf(x, z);
    return i < 0 ? 0 : m_Masks[static_cast<std::size_t>(i)];
}

bool FakeFloor::IsInsideMap(float x, float z) const { return IndexOf(x, z) >= 0; }

std::shared_ptr<FakeFloor> FakeFloor::Install(std::shared_ptr<FakeFloor> floor) {
    OVVoxelManager::Instance().SetFloorSeam(floor);
    OVEventManager::Instance().PostEvent(GameEventType::Floor_LoadFinish);
    return floor;
}

void FakeFloor::Remove() { OVVoxelManager::Instance().SetFloorSeam(nullptr); }

}  // namespace ovtest
