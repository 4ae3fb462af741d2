// The light-actor registry's step over 1,000 walkers (each with a placeholder object, no floor
// loaded, so no ground checks cost anything beyond the step itself), against a bare loop of the
// same arithmetic on plain vectors: the horizontal distance to the target, the step along it,
// the facing written as a yaw. Each walker turns round at its target so the work never ends.
// The printed ratio comes from batches of the two sides run alternately (the median of rounds).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <vector>

#include "actors/OVActorLightManager.h"
#include "bench/BenchSupport.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/math/Quaternion.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace {

constexpr int kActors = 1000;
constexpr float kDt = 1.0f / 30;

using engine::Vector3;
using ovbench::Pair;
using ovbench::Pairs;

struct Walker {
    Vector3 pos, target, dir;
    bool moving = true;
    engine::Transform* shown = nullptr;
};
std::vector<Walker> s_Bare;
std::vector<OVActorLight*> s_Lights;

Vector3 TargetOf(int i, bool far) { return {far ? 50.0f : 0.0f, 0, static_cast<float>(i % 50)}; }

void Registry(int n) {
    OVActorLightManager& lights = OVActorLightManager::Instance();
    for (int k = 0; k < n; ++k) {
        lights.Update();
        for (int i = 0; i < kActors; ++i) {
            OVActorLight* a = s_Lights[static_cast<std::size_t>(i)];
            if (!a->IsMoving()) a->MoveTo(TargetOf(i, a->Pos().x < 25));
        }
    }
}

void Bare(int n) {
    for (int k = 0; k < n; ++k) {
        for (int i = 0; i < kActors; ++i) {
            Walker& w = s_Bare[static_cast<std::size_t>(i)];
            if (w.moving) {
                const Vector3 flat{w.target.x - w.pos.x, 0, w.target.z - w.pos.z};
                const float d = flat.magnitude();
                const float step = 1.5f * kDt;
                if (d <= 0.1f) {
                    w.moving = false;
                } else if (d <= step) {
                    w.pos = w.target;
                } else {
                    w.pos = w.pos + flat * (step / d);
                    w.dir = flat / d;
                }
                w.shown->SetPosition(w.pos);
                const float yaw = engine::Quaternion::FromToRotation(Vector3::forward(), w.dir).eulerAngles().y;
                w.shown->SetLocalEulerAngles({0, yaw, 0});
            }
            if (!w.moving) {
                w.target = TargetOf(i, w.pos.x < 25);
                w.moving = true;
            }
        }
    }
}

void SetUp() {
    engine::Engine::Instance().Reset();
    engine::Engine::Instance().Step(kDt);  // a frame time for the registry's steps
    for (int i = 0; i < kActors; ++i) {
        OVActorLight* a = OVActorLightManager::Instance().AddActor(static_cast<std::uint32_t>(i + 1), 1, 0);
        a->ActorObject = engine::GameObject::Create("light");
        a->SetPos({0, 0, static_cast<float>(i % 50)});
        a->MoveTo(TargetOf(i, true));
        s_Lights.push_back(a);
        Walker w;
        w.pos = a->Pos();
        w.target = TargetOf(i, true);
        w.dir = {0, 0, 1};
        w.shown = engine::GameObject::Create("bare")->GetTransform();
        s_Bare.push_back(w);
    }
}

}  // namespace

int main(int argc, char** argv) {
    SetUp();
    Pairs() = {
        {"Light actors, 1,000 walkers:", "BM_Light_BareLoop", "BM_Light_Registry", Bare, Registry, 10},
    };
    ovbench::RegisterPairs();
    if (!ovbench::RunBenchmarks(argc, argv)) return 1;
    for (const Pair& p : Pairs())
        std::printf("%-36s %.2fx the bare loop of the same arithmetic (alternating batches)\n", p.what,
                    ovbench::PairedRatio(p, 60));
    return 0;
}
