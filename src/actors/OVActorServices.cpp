// The world's actor service: what the voxel layer and the scene ask of the actors
// (world/OVWorld.h).

#include "actors/OVActorMain.h"
#include "actors/OVActorManager.h"
#include "world/OVWorld.h"

namespace {

class OVActorServices final : public OVActorService {
public:
    bool LocalPlayerPos(engine::Vector3& pos) const override {
        const OVActorMain* player = OVActorManager::Instance().GetMainActor();
        if (!player) return false;
        pos = player->Pos();
        return true;
    }
    engine::Transform* LocalPlayerShadowTarget() const override {
        const OVActorMain& main = OVActorMain::Instance();
        engine::GameObject* model = main.ActorMountObject ? main.ActorMountObject.Get() : main.ActorObject.Get();
        return model ? model->GetTransform() : nullptr;
    }
    void StopLocalPlayerActions() override { OVActorMain::Instance().StopAllAction(); }
    void CarryRiders(const OVVoxelCarrier* carrier, const engine::Vector3& d) override {
        // A snapshot by id: a carried actor's update may run scripts that add or release actors.
        OVActorManager& actors = OVActorManager::Instance();
        std::vector<std::uint32_t> ids;
        ids.reserve(actors.GetActors().size());
        for (const auto& [id, actor] : actors.GetActors()) {
            (void)actor;
            ids.push_back(id);
        }
        for (const std::uint32_t id : ids)
            if (OVActor* a = actors.FindActor(id)) a->CarryBy(carrier, d);
    }
    void CheckActorChannels() override { OVActorManager::Instance().CheckChannel(); }
};

}  // namespace

OVActorService& OVWorld::DefaultActors() {
    static OVActorServices s_services;
    return s_services;
}
