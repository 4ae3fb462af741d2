// Weak handles: what each way of copying one reads once its object is gone, and the counted
// liveness flags behind them (shared by every handle of an object, taken back by the last one).

#include <gtest/gtest.h>

#include <thread>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/GameObject.h"
#include "tests/engine/scene/Recorder.h"

using engine::GameObject;
using engine::Object;
using engine::Ref;
using enginetest::EngineFixture;

namespace {

class WeakHandles : public EngineFixture {};

TEST_F(WeakHandles, EveryCopyReadsTheObjectWhileItLivesAndNullAfter) {
    GameObject* a = GameObject::Create("a");
    GameObject* b = GameObject::Create("b");
    struct Case {
        const char* what;
        Ref<GameObject> (*make)(GameObject* a, GameObject* b);
    };
    const Case cases[] = {
        {"made from the object", [](GameObject* a, GameObject*) { return Ref<GameObject>(a); }},
        {"copied", [](GameObject* a, GameObject*) {
             Ref<GameObject> first(a);
             Ref<GameObject> copy(first);
             return copy;
         }},
        {"moved", [](GameObject* a, GameObject*) {
             Ref<GameObject> first(a);
             return Ref<GameObject>(std::move(first));
         }},
        {"assigned to itself", [](GameObject* a, GameObject*) {
             Ref<GameObject> r(a);
             Ref<GameObject>& same = r;
             r = same;
             return r;
         }},
        {"assigned over a handle of another object", [](GameObject* a, GameObject* b) {
             Ref<GameObject> r(b);
             r = Ref<GameObject>(a);
             return r;
         }},
        {"copy-assigned over a handle of another object", [](GameObject* a, GameObject* b) {
             Ref<GameObject> r(b), other(a);
             r = other;
             return r;
         }},
    };
    std::vector<Ref<GameObject>> handles;
    for (const Case& c : cases) {
        handles.push_back(c.make(a, b));
        EXPECT_EQ(handles.back().Get(), a) << c.what;
    }
    Ref<GameObject> reset(a);
    reset.Reset();
    EXPECT_EQ(reset.Get(), nullptr);
    Ref<GameObject> ofB(b);
    Object::DestroyImmediate(a);
    for (std::size_t i = 0; i < handles.size(); ++i) EXPECT_EQ(handles[i].Get(), nullptr) << cases[i].what;
    EXPECT_EQ(ofB.Get(), b) << "a handle of another object is untouched";
}

// Handles copied and dropped on other threads while the object lives; then the object dies and
// every flag is given back exactly once: objects made afterwards (taking the freed flags) each
// keep a flag of their own, so destroying half of them leaves the other half alive.
TEST_F(WeakHandles, FlagsCountedAcrossThreadsAreTakenBackOnce) {
    constexpr int kObjects = 64;
    std::vector<GameObject*> objects;
    std::vector<Ref<GameObject>> refs;
    for (int i = 0; i < kObjects; ++i) {
        objects.push_back(GameObject::Create("o"));
        refs.emplace_back(objects.back());
    }
    std::vector<std::vector<Ref<GameObject>>> kept(4);
    std::vector<std::thread> threads;
    for (auto& mine : kept)
        threads.emplace_back([&refs, &mine] {
            for (int round = 0; round < 200; ++round)
                for (const Ref<GameObject>& r : refs) {
                    Ref<GameObject> copy = r;
                    Ref<GameObject> moved = std::move(copy);
                    if (round % 50 == 0) mine.push_back(moved);
                }
        });
    for (std::thread& t : threads) t.join();
    for (GameObject* o : objects) Object::DestroyImmediate(o);
    refs.clear();
    for (auto& mine : kept)
        for (const Ref<GameObject>& r : mine) ASSERT_EQ(r.Get(), nullptr);
    kept.clear();

    std::vector<Ref<GameObject>> fresh;
    for (int i = 0; i < 2 * kObjects; ++i) fresh.emplace_back(GameObject::Create("fresh"));
    for (int i = 0; i < 2 * kObjects; i += 2) Object::DestroyImmediate(fresh[static_cast<std::size_t>(i)].Get());
    for (int i = 0; i < 2 * kObjects; ++i)
        EXPECT_EQ(fresh[static_cast<std::size_t>(i)].Get() != nullptr, i % 2 == 1) << "object " << i;
}

}  // namespace
