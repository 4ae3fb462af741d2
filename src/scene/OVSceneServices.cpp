// The world's scene service: what the voxel layer below the scene manager asks of it
// (world/OVWorld.h).

#include "scene/OVSceneManager.h"
#include "world/OVWorld.h"

namespace {

class OVSceneServices final : public OVSceneService {
public:
    bool IsFloorLoaded() const override { return OVSceneManager::Instance().IsFloorLoaded(); }
    float GetOnlyTerrainHeight(float x, float z) const override {
        return OVSceneManager::Instance().GetOnlyTerrainHeight(x, z);
    }
};

}  // namespace

OVSceneService& OVWorld::DefaultScene() {
    static OVSceneServices s_services;
    return s_services;
}
