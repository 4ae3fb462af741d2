#pragma once
// The actor of the actor preview widget: never registered with the actor manager; the preview
// places and turns its model itself, and a mounted model sits on the mount point at unit scale.

#include "actors/OVActor.h"
#include "engine/math/Quaternion.h"

class OVActorUI : public OVActor {
public:
    OVActorUI() { Type = EActorType::ActorUI; }

    void UpdatePosAndFace(bool) override {}
    void FixMountPos() override {
        OVActor::FixMountPos();
        engine::GameObject* mount = ActorMountObject.Get();
        engine::GameObject* model = ActorObject.Get();
        if (!mount || !model) return;
        engine::Transform* t = model->GetTransform();
        t->SetLocalPosition({0, 0, 0});
        t->SetLocalRotation(engine::Quaternion::Identity());
        t->SetLocalScale({1, 1, 1});
    }
};
