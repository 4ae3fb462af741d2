// The cost of refreshing a rich text against the bare layout it stands for: a text of about 500
// characters with 10 links and 5 pictures set anew (links and pictures found, the pictures' pool
// refreshed, the mesh built with its boxes and underlines) vs a bare TextGenerator populate of
// the same displayed text. The printed ratio comes from batches of the two sides run alternately
// (the median of the rounds), which a busy machine slows alike.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/BenchSupport.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/widgets/UIRichText.h"

namespace {

using ovbench::Pair;
using ovbench::Pairs;

UIRichText* s_Rich = nullptr;
std::string s_Texts[2];
std::string s_Output;
engine::TextGenerationSettings s_Settings;
engine::TextGenerator s_Generator;
int s_Flip = 0;

// About 500 characters: words, 10 links and 5 pictures spread through them; `mark` makes two texts
// that differ so that every set is a change.
std::string MakeText(char mark) {
    std::string text;
    int links = 0, pictures = 0;
    for (int word = 0; static_cast<int>(text.size()) < 230; ++word) {
        if (word % 4 == 1 && links < 10) {
            text += "<a href=item_" + std::to_string(links) + ">[Item " + std::to_string(links) + "]</a> ";
            ++links;
        } else if (word % 6 == 3 && pictures < 5) {
            text += "<quad name=emoji:smile size=24 width=1 /> ";
            ++pictures;
        } else {
            text += std::string(1, mark) + "word" + std::to_string(word) + " ";
        }
    }
    while (links < 10) text += "<a href=end_" + std::to_string(links++) + ">[x]</a>";
    while (pictures++ < 5) text += "<quad name=emoji:smile size=24 width=1 />";
    while (text.size() < 500) text += mark;
    return text;
}

void RefreshRich(int n) {
    for (int i = 0; i < n; ++i) {
        s_Rich->SetText(s_Texts[s_Flip++ & 1]);
        s_Rich->Rebuild();
    }
    benchmark::DoNotOptimize(s_Rich->hrefInfos().data());
}

void BarePopulate(int n) {
    for (int i = 0; i < n; ++i) s_Generator.Populate(s_Output, s_Settings);
    benchmark::DoNotOptimize(s_Generator.verts().data());
}

}  // namespace

int main(int argc, char** argv) {
    engine::GameObject* canvas = engine::GameObject::Create("Canvas");
    canvas->AddComponent<engine::Canvas>();
    engine::GameObject* go = engine::GameObject::Create("rich", canvas);
    engine::RectTransform::Of(go)->SetSizeDelta({600, 400});
    s_Rich = go->AddComponent<UIRichText>();
    s_Rich->SetFontSize(20);
    s_Rich->verticalOverflow = engine::VerticalWrapMode::Overflow;
    s_Texts[0] = MakeText('a');
    s_Texts[1] = MakeText('b');
    s_Rich->SetText(s_Texts[0]);
    s_Output = s_Rich->GetOutputText();
    s_Settings = s_Rich->GetGenerationSettings({600, 400});
    std::printf("rich text: %zu characters, %zu links, %zu pictures\n", s_Texts[0].size(), s_Rich->hrefInfos().size(),
                s_Rich->imagesVertexIndex().size());
    Pairs() = {
        {"refresh of a rich text:", "BM_RichText_BarePopulate", "BM_RichText_Refresh", BarePopulate, RefreshRich, 20},
    };
    ovbench::RegisterPairs();
    if (!ovbench::RunBenchmarks(argc, argv)) return 1;
    for (const Pair& p : Pairs())
        std::printf("%-36s %.2fx the bare populate (alternating batches)\n", p.what, ovbench::PairedRatio(p, 60));
    return 0;
}
