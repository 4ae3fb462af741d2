// The cost of rebuilding a 1,000-glyph text with the own outline and gradient mesh effects
// against a bare loop of the same vertex arithmetic over a copy of the text's triangle stream
// (grow every glyph's six corners, append the copy, blend the colours by height). The printed
// ratio comes from batches of the two sides run alternately (the median of the rounds).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasRenderer.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "ui/widgets/UIShaderGradient.h"
#include "ui/widgets/UIShaderOutline.h"

namespace {

using ovbench::Pair;
using ovbench::Pairs;

engine::Text* s_Text = nullptr;
std::vector<engine::UIVertex> s_Stream;  // the text's stream before the effects
std::vector<engine::UIVertex> s_Work;

void Rebuild(int n) {
    for (int i = 0; i < n; ++i) {
        s_Text->SetVerticesDirty();
        s_Text->Rebuild();
    }
    benchmark::DoNotOptimize(s_Text->canvasRenderer()->vertices().data());
}

void BareLoop(int n) {
    static constexpr float kDx[6] = {-1, 1, 1, 1, -1, -1};
    static constexpr float kDy[6] = {1, 1, -1, -1, -1, 1};
    for (int r = 0; r < n; ++r) {
        s_Work.assign(s_Stream.begin(), s_Stream.end());
        float minY = s_Work[0].position.y, maxY = minY;
        for (const auto& v : s_Work) {
            minY = std::min(minY, v.position.y);
            maxY = std::max(maxY, v.position.y);
        }
        const float span = maxY - minY;
        for (auto& v : s_Work) {
            const auto t = span > 0 ? (v.position.y - minY) / span : 0.0f;
            const auto c = static_cast<std::uint8_t>(255 * t);
            v.color = {c, c, c, 255};
        }
        const std::size_t count = s_Work.size();
        s_Work.reserve(2 * count);
        for (std::size_t i = 0; i < count; ++i) {
            s_Work.push_back(s_Work[i]);
            s_Work[i].position.x += kDx[i % 6] * 2;
            s_Work[i].position.y += kDy[i % 6] * 2;
            s_Work[i].color = {0, 0, 0, 255};
        }
        benchmark::DoNotOptimize(s_Work.data());
    }
}

}  // namespace

int main(int argc, char** argv) {
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* go = engine::GameObject::Create("text", canvas);
    engine::RectTransform::Of(go)->SetSizeDelta({2000, 2000});
    s_Text = go->AddComponent<engine::Text>();
    s_Text->SetFontSize(20);
    s_Text->verticalOverflow = engine::VerticalWrapMode::Overflow;
    std::string text;
    while (text.size() < 1000) text += "abcdefghij";
    s_Text->SetText(text);
    s_Text->Rebuild();
    engine::VertexHelper vh;
    for (const auto& v : s_Text->canvasRenderer()->vertices()) vh.AddVert(v);
    const auto& indices = s_Text->canvasRenderer()->indices();
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) vh.AddTriangle(indices[i], indices[i + 1], indices[i + 2]);
    vh.GetUIVertexStream(s_Stream);
    go->AddComponent<UIShaderGradient>();
    go->AddComponent<UIShaderOutline>();
    s_Text->Rebuild();
    std::printf("text: %zu glyphs, %d vertices with the effects\n", s_Stream.size() / 6,
                s_Text->canvasRenderer()->vertexCount());
    Pairs() = {
        {"outlined, gradient text rebuild:", "BM_UIGraphic_BareLoop", "BM_UIGraphic_Rebuild", BareLoop, Rebuild, 20},
    };
    ovbench::RegisterPairs();
    if (!ovbench::RunBenchmarks(argc, argv)) return 1;
    for (const Pair& p : Pairs())
        std::printf("%-36s %.2fx the bare loop (alternating batches)\n", p.what, ovbench::PairedRatio(p, 60));
    return 0;
}
