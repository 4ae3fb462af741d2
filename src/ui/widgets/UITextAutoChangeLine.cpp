/*
 * Re-cuts a wrapped text by writing line breaks of its own into it. ChangeLine takes the line and
 * character counts from the generator, turns them into one quota per line and copies the source
 * into a new string until each quota is used up. TagAt and CharLength both give byte lengths, so a
 * tag or a UTF-8 character moves in one piece.
 */
#include "ui/widgets/UITextAutoChangeLine.h"

#include <string>
#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {

// The lead byte picks the length: 0xE4 >> 4 is 14, so 3 bytes. A stray continuation byte, or a
// sequence running past the end, counts as 1, which keeps the caller moving forward and inside the
// string.
std::size_t CharLength(const std::string& s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    return i + len > s.size() ? 1 : len;
}

// The byte length of a rich-text tag starting at i, or 0. The generator's tags: <b> <i>
// <color=…> <size=…> <material=…> <quad…> and the closing forms.
std::size_t TagAt(const std::string& s, std::size_t i) {
    if (s[i] != '<') return 0;
    static const char* const kTags[] = {"<b>",    "</b>",    "<i>",        "</i>",        "<color=", "</color>",
                                        "<size=", "</size>", "<material=", "</material>", "<quad"};
    for (const char* tag : kTags) {
        const std::string t = tag;
        if (s.compare(i, t.size(), t) != 0) continue;
        if (t.back() == '>') return t.size();
        // A tag with a value has to close before the next line break. For a 7-byte opening at 0
        // whose bracket is found at 10, the result is 11.
        const std::size_t end = s.find_first_of(">\n", i + t.size());
        if (end == std::string::npos || s[end] != '>') return 0;
        return end + 1 - i;
    }
    return 0;
}

}  // namespace

void UITextAutoChangeLine::ChangeLine() {
    engine::Text* text = GetComponent<engine::Text>();
    if (!text || text->text().empty()) return;
    const std::string source = text->text();
    engine::RectTransform* rt = text->rectTransform();
    const engine::Vector2 size = rt ? rt->rect().size() : engine::Vector2{0, 0};
    m_textGenerator.Populate(source, text->GetGenerationSettings(size));
    const int n = m_textGenerator.lineCount();
    if (n <= 1) return;
    const int v = m_textGenerator.visibleCharacterCount();
    const int b = v / n;
    // With v = 10 and n = 3, b is 3, rest is 7 and first is 3, so the quotas are 3, 3 and 4. They
    // add up to v for every n.
    const int rest = v - b * (n - 2);
    const int first = rest / 2;
    std::vector<int> quotas;
    quotas.push_back(first);
    for (int i = 1; i < n - 1; ++i) quotas.push_back(b);
    quotas.push_back(rest - first);

    const bool rich = text->supportRichText;
    std::string out;
    std::size_t at = 0;
    for (std::size_t line = 0; line < quotas.size(); ++line) {
        if (line > 0) out += '\n';
        int left = quotas[line];
        while (at < source.size()) {
            if (std::size_t tag = rich ? TagAt(source, at) : 0) {
                // A picture is one character; other tags none.
                if (source.compare(at, 5, "<quad") == 0) {
                    if (left == 0) break;
                    --left;
                }
                out.append(source, at, tag);
                at += tag;
                continue;
            }
            // Tested after the tag branch, so tags that follow a line's last character are written
            // before the break.
            if (left == 0) break;
            const std::size_t len = CharLength(source, at);
            out.append(source, at, len);
            at += len;
            --left;
        }
    }
    // Closing tags right after the last kept character stay with it.
    while (at < source.size() && rich && source[at] == '<' && at + 1 < source.size() && source[at + 1] == '/') {
        const std::size_t tag = TagAt(source, at);
        if (!tag) break;
        out.append(source, at, tag);
        at += tag;
    }
    text->SetText(std::move(out));
}
