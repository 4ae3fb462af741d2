// The UI manager's trace update over 1,000 nodes (four on each of 200 actors, two on each of
// 100 fixed world points) while the camera moves, against a bare loop doing the same projection
// work: each actor's name position and each point projected by the main camera, turned into a
// point of the Windows canvas and written as the nodes' anchored positions. The printed ratio
// comes from batches of the two sides run alternately (the median of the rounds).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "actors/OVActor.h"
#include "actors/OVActorManager.h"
#include "bench/BenchSupport.h"
#include "camera/OVCameraManager.h"
#include "engine/core/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "ui/OVFirstScene.h"
#include "ui/OVUIManager.h"
#include "ui/OVUIObject.h"

namespace {

// The counts make up the 1,000 nodes that the printed label names as fixed text: 200 * 4 + 100 *
// 2. Changing one means changing that label too.
constexpr int kActors = 200;
constexpr int kNodesPerActor = 4;
constexpr int kPoints = 100;
constexpr int kNodesPerPoint = 2;

using ovbench::Pair;
using ovbench::Pairs;

// An actor with the rects of the nodes that trace it. BareProjection projects the actor once per
// pass and writes that one result to every rect here. The pointers are borrowed; nothing here
// deletes them.
struct Followed {
    OVActor* actor;
    std::vector<engine::RectTransform*> rects;
};
// A world point with the rects of the nodes pinned to it; the point is the same value that SetUp
// hands to those nodes.
struct Fixed {
    engine::Vector3 point;
    std::vector<engine::RectTransform*> rects;
};
std::vector<Followed> s_Actors;
std::vector<Fixed> s_Points;

OVUIObject* Label(engine::GameObject* canvas, const std::string& name) {
    engine::GameObject* go = engine::GameObject::Create(name, canvas);
    engine::RectTransform::Of(go)->SetSizeDelta({100, 40});
    return OVUIObject::GetOVUIObject(go->GetTransform());
}

void Trace(int n) {
    OVUIManager& ui = OVUIManager::Instance();
    for (int i = 0; i < n; ++i) {
        OVCameraManager::Instance().SetMainCameraEnabled(true);  // the camera moves: points follow too
        ui.UpdateTrace();
    }
}

// The cameras and the canvas rect are looked up once per batch, outside the timed passes' inner
// work. They are used unchecked, so this may run only after SetUp has returned true, which has
// tested the main camera, the canvas rect and the canvas scene.
void BareProjection(int n) {
    engine::Camera* cam = OVCameraManager::Instance().mainCamera();
    OVUIManager& ui = OVUIManager::Instance();
    engine::RectTransform* canvasRect = ui.m_canvasRect.Get();
    engine::Camera* uiCam = ui.m_canvasScene->worldCamera();
    for (int i = 0; i < n; ++i) {
        for (const Followed& f : s_Actors) {
            const engine::Vector3 s = cam->WorldToScreenPoint(f.actor->GetNamePos());
            engine::Vector2 pos;
            engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(canvasRect, {s.x, s.y}, uiCam, pos);
            for (engine::RectTransform* r : f.rects) r->SetAnchoredPosition(pos);
        }
        for (const Fixed& p : s_Points)
            for (engine::RectTransform* r : p.rects) {
                // Projected again for each rect, unlike the actors above: 100 points with two
                // rects each cost 200 projections, as many as the 200 actors with four rects each.
                const engine::Vector3 s = cam->WorldToScreenPoint(p.point);
                engine::Vector2 pos;
                engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(canvasRect, {s.x, s.y}, uiCam, pos);
                r->SetAnchoredPosition(pos);
            }
    }
}

// Fills s_Actors and s_Points, which the bare loop walks, and sets the matching traces on the
// nodes. The scene is built and PreInit run before the canvas and cameras are read.
bool SetUp() {
    engine::Screen::SetResolution(1920, 1080, false);
    OVFirstScene::EnsureBuilt();
    OVUIManager& ui = OVUIManager::Instance();
    ui.PreInit();
    engine::GameObject* canvas = ui.GetCanvas(static_cast<int>(OVUIManager::CanvasType::Windows));
    if (!canvas || !ui.m_canvasRect || !ui.m_canvasScene || !OVCameraManager::Instance().mainCamera()) {
        std::fprintf(stderr, "the first scene is incomplete\n");
        return false;
    }
    for (int a = 0; a < kActors; ++a) {
        OVActor* actor = OVActorManager::Instance().AddActor(static_cast<std::uint32_t>(a + 1), EActorType::Monster,
                                                             OVActor::EActorState::Normal);
        // A grid of 20 columns and 10 rows at depth 20, x from -10 to 9 and y from -5 to 4. Actor
        // 47 stands at x = 7 - 10 = -3, y = 2 - 5 = -3; the row relies on integer division.
        actor->SetPos({static_cast<float>(a % 20) - 10, static_cast<float>(a / 20) - 5, 20});
        Followed f{actor, {}};
        for (int k = 0; k < kNodesPerActor; ++k) {
            OVUIObject* node = Label(canvas, "plate" + std::to_string(a) + "_" + std::to_string(k));
            node->SetTraceActor(actor->Id, 1, 0);
            // Both sides write the same rects, so each batch overwrites the positions left by the
            // other.
            f.rects.push_back(node->rectTrans());
        }
        s_Actors.push_back(std::move(f));
    }
    for (int p = 0; p < kPoints; ++p) {
        // Ten by ten points at depth 15, x and y from -5 to 4: point 37 lies at x = 7 - 5 = 2, y =
        // 3 - 5 = -2.
        const engine::Vector3 point{static_cast<float>(p % 10) - 5, static_cast<float>(p / 10) - 5, 15};
        Fixed f{point, {}};
        for (int k = 0; k < kNodesPerPoint; ++k) {
            OVUIObject* node = Label(canvas, "point" + std::to_string(p) + "_" + std::to_string(k));
            node->SetTraceWorldPos(point);
            f.rects.push_back(node->rectTrans());
        }
        s_Points.push_back(std::move(f));
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    PlatformHelper::InitPlatformHelper();
    if (!SetUp()) return 1;
    // The bare loop goes first as the base of the ratio, the manager's update second. Both take
    // the number of passes as their argument, so their passes must stay equal in work.
    Pairs() = {
        {"UpdateTrace, 1,000 nodes:", "BM_Trace_BareProjection", "BM_Trace_UpdateTrace", BareProjection, Trace, 10},
    };
    ovbench::RegisterPairs();
    if (!ovbench::RunBenchmarks(argc, argv)) return 1;
    for (const Pair& p : Pairs())
        std::printf("%-36s %.2fx the bare projection loop (alternating batches)\n", p.what,
                    ovbench::PairedRatio(p, 60));
    return 0;
}
