// The cost of a list's layout, against the bare work it stands for: UIList::Reposition over 1,000
// live items (fixed cells, 10 to a line; and own sizes, the auto-size arrangement with its
// preparation pass) vs a bare loop writing the same anchors, pivots and anchored positions to the
// same rectangles. The printed ratio comes from batches of the two sides run alternately (the
// median of the rounds), which a busy machine slows alike.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "ui/widgets/UIList.h"

namespace {

constexpr int kItems = 1000;
constexpr int kPerLine = 10;

struct Bench {
    UIList* list = nullptr;
    std::vector<engine::RectTransform*> items;
};

Bench MakeList(UIList::Arrangement arrangement) {
    Bench b;
    engine::GameObject* root = engine::GameObject::Create("list");
    engine::RectTransform::Of(root);
    root->SetActive(false);
    engine::GameObject* cell = engine::GameObject::Create("cell", root);
    engine::RectTransform::Of(cell)->SetSizeDelta({90, 40});
    b.list = root->AddComponent<UIList>();
    b.list->arrangement = arrangement;
    b.list->maxPerLine = kPerLine;
    b.list->cellWidth = 100;
    b.list->cellHeight = 50;
    b.list->TemplateItem.Set(cell);
    root->SetActive(true);
    for (int i = 0; i < kItems; ++i) b.items.push_back(engine::RectTransform::Of(b.list->AddListItem()));
    return b;
}

Bench& Fixed() {
    static Bench b = MakeList(UIList::Arrangement::Horizontal);
    return b;
}
Bench& Auto() {
    static Bench b = MakeList(UIList::Arrangement::HorizontalAutoCellSize);
    return b;
}

void ListLayout(Bench& b, int n) {
    for (int i = 0; i < n; ++i) b.list->Reposition();
}

// What a layout must at least do: each item's anchors, pivot and position written.
void BareLayout(Bench& b, int n) {
    for (int k = 0; k < n; ++k)
        for (int i = 0; i < kItems; ++i) {
            engine::RectTransform* rt = b.items[static_cast<std::size_t>(i)];
            rt->SetAnchors({0, 1}, {0, 1});
            rt->SetPivot({0, 1});
            rt->SetAnchoredPosition(
                {100.0f * static_cast<float>(i % kPerLine), -50.0f * static_cast<float>(i / kPerLine)});
        }
}

}  // namespace

int main(int argc, char** argv) {
    using ovbench::Pair;
    using ovbench::Pairs;
    // Both lists made before anything is timed.
    if (Fixed().items.size() != kItems || Auto().items.size() != kItems) return 1;
    Pairs() = {
        {"UIList layout of 1,000 fixed cells:", "BM_Layout_BareFixed", "BM_Layout_UIListFixed",
         [](int n) { BareLayout(Fixed(), n); }, [](int n) { ListLayout(Fixed(), n); }, 1},
        {"UIList layout of 1,000 own sizes:", "BM_Layout_BareAuto", "BM_Layout_UIListAuto",
         [](int n) { BareLayout(Auto(), n); }, [](int n) { ListLayout(Auto(), n); }, 1},
    };
    ovbench::RegisterPairs();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    for (const Pair& p : Pairs())
        std::printf("%-38s %.2fx the bare work (alternating batches)\n", p.what, ovbench::PairedRatio(p, 30));
    return 0;
}
