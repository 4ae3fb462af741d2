#include "engine/ui/TextGenerator.h"

#include <algorithm>

namespace engine {

namespace {

struct Glyph {
    char32_t c = 0;
    float advance = 0;
    int unit = 0;     // UTF-16 index of the glyph's first unit
    int unitEnd = 0;  // UTF-16 index just after it
    int byte = 0;
    int byteEnd = 0;
    bool tag = false;  // part of a rich-text tag: no room, no break
};

// Decodes UTF-8; a malformed byte stands for itself (one unit).
std::vector<Glyph> Decode(std::string_view s, int fontSize) {
    std::vector<Glyph> out;
    int unit = 0;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t c = b;
        std::size_t len = 1;
        if (b >= 0xF0 && b < 0xF8)
            len = 4, c = b & 0x07;
        else if (b >= 0xE0)
            len = 3, c = b & 0x0F;
        else if (b >= 0xC0)
            len = 2, c = b & 0x1F;
        if (len > 1) {
            bool ok = i + len <= s.size();
            for (std::size_t k = 1; ok && k < len; ++k) {
                const unsigned char cb = static_cast<unsigned char>(s[i + k]);
                if ((cb & 0xC0) != 0x80)
                    ok = false;
                else
                    c = (c << 6) | (cb & 0x3F);
            }
            if (!ok) {
                len = 1;
                c = b;
            }
        }
        Glyph g;
        g.c = c;
        g.advance = TextGenerator::Advance(c, fontSize);
        g.unit = unit;
        unit += c >= 0x10000 ? 2 : 1;
        g.unitEnd = unit;
        g.byte = static_cast<int>(i);
        g.byteEnd = static_cast<int>(i + len);
        out.push_back(g);
        i += len;
    }
    return out;
}

bool StartsWithTag(const std::vector<Glyph>& g, std::size_t i, std::size_t& end) {
    static const char* const kTags[] = {"b>",    "/b>",    "i>",        "/i>",        "color=", "/color>",
                                        "size=", "/size>", "material=", "/material>", "quad"};
    if (g[i].c != '<') return false;
    for (const char* tag : kTags) {
        std::size_t k = 0;
        while (tag[k] && i + 1 + k < g.size() && g[i + 1 + k].c == static_cast<char32_t>(tag[k])) ++k;
        if (tag[k]) continue;
        // The tag runs to its '>' (forms that end in '>' already have it).
        std::size_t j = i + k;
        if (tag[k - 1] != '>') {
            j = i + 1 + k;
            while (j < g.size() && g[j].c != '>' && g[j].c != '\n') ++j;
            if (j >= g.size() || g[j].c != '>') return false;
        }
        end = j + 1;
        return true;
    }
    return false;
}

void MarkTags(std::vector<Glyph>& g) {
    for (std::size_t i = 0; i < g.size(); ++i) {
        std::size_t end = 0;
        if (!StartsWithTag(g, i, end)) continue;
        for (std::size_t k = i; k < end; ++k) {
            g[k].tag = true;
            g[k].advance = 0;
        }
        i = end - 1;
    }
}

struct RawLine {
    std::size_t begin = 0, end = 0;  // glyph range, line break excluded
    float width = 0;
};

bool IsSpace(const Glyph& g);

// Sum of the advances; with trimSpaces, the spaces at the end (tags between them aside) count
// for nothing.
float Width(const std::vector<Glyph>& g, std::size_t b, std::size_t e, bool trimSpaces) {
    if (trimSpaces)
        while (e > b && (g[e - 1].tag || IsSpace(g[e - 1]))) --e;
    float w = 0;
    for (std::size_t i = b; i < e; ++i) w += g[i].advance;
    return w;
}

bool IsSpace(const Glyph& g) { return !g.tag && (g.c == ' ' || g.c == '\t'); }
bool IsBreak(const Glyph& g) { return !g.tag && g.c == '\n'; }

std::vector<RawLine> Lines(const std::vector<Glyph>& g, float maxWidth) {
    std::vector<RawLine> out;
    if (g.empty()) return out;
    const bool wrap = maxWidth > 0;
    std::size_t begin = 0;
    while (true) {
        std::size_t i = begin;
        float w = 0;
        std::size_t lastBreak = std::string::npos;  // the line may end before this glyph
        bool wrapped = false;
        for (; i < g.size(); ++i) {
            if (IsBreak(g[i])) break;
            if (!wrap || g[i].tag) {
                w += g[i].advance;
                continue;
            }
            if (IsSpace(g[i])) {
                w += g[i].advance;
                lastBreak = i + 1;
                continue;
            }
            const bool wide = TextGenerator::IsWide(g[i].c);
            if (wide && i > begin) lastBreak = i;
            // Spaces at the end of the line hang: measure what is not a space.
            if (w + g[i].advance > maxWidth + 1e-4f && Width(g, begin, i, true) > 0) {
                std::size_t cut = lastBreak != std::string::npos && lastBreak > begin ? lastBreak : i;
                out.push_back({begin, cut, Width(g, begin, cut, true)});
                begin = cut;
                // A space that caused the wrap at the start of the next line is consumed by it.
                wrapped = true;
                break;
            }
            w += g[i].advance;
            if (wide) lastBreak = i + 1;
        }
        if (wrapped) continue;
        out.push_back({begin, i, Width(g, begin, i, false)});
        if (i >= g.size()) break;
        begin = i + 1;  // past the line break
        if (begin >= g.size()) {
            out.push_back({begin, begin, 0});
            break;
        }
    }
    return out;
}

float Height(std::size_t lines, const TextGenerationSettings& s) {
    if (lines == 0) return 0;
    return static_cast<float>(s.fontSize) * (1 + (static_cast<float>(lines) - 1) * s.lineSpacing);
}

}  // namespace

bool TextGenerator::IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

float TextGenerator::Advance(char32_t c, int fontSize) {
    if (c < 0x20 || c == 0x7F) return 0;
    return static_cast<float>(fontSize) * (IsWide(c) ? 1.0f : 0.5f);
}

bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& s) {
    m_Lines.clear();
    m_VisibleUnits = m_VisibleBytes = m_TotalUnits = 0;
    m_Size = {};
    if (s.fontSize < 1) return false;
    std::vector<Glyph> g = Decode(text, s.fontSize);
    m_TotalUnits = g.empty() ? 0 : g.back().unitEnd;
    if (s.richText) MarkTags(g);
    const float maxWidth = s.horizontalOverflow == HorizontalWrapMode::Wrap ? s.generationExtents.x : 0;
    std::vector<RawLine> raw = Lines(g, maxWidth);
    std::size_t placed = raw.size();
    if (s.verticalOverflow == VerticalWrapMode::Truncate) {
        placed = 0;
        while (placed < raw.size() && Height(placed + 1, s) <= s.generationExtents.y + 1e-4f) ++placed;
    }
    float widest = 0;
    for (std::size_t i = 0; i < placed; ++i) {
        const RawLine& r = raw[i];
        Line line;
        line.startCharIdx = r.begin < g.size() ? g[r.begin].unit : m_TotalUnits;
        line.startByte = r.begin < g.size() ? g[r.begin].byte : static_cast<int>(text.size());
        line.width = r.width;
        line.topY = i == 0 ? 0 : static_cast<float>(s.fontSize) * s.lineSpacing * static_cast<float>(i);
        m_Lines.push_back(line);
        widest = std::max(widest, r.width);
        if (r.end > r.begin) {
            m_VisibleUnits = g[r.end - 1].unitEnd;
            m_VisibleBytes = g[r.end - 1].byteEnd;
        } else if (r.begin > 0 && r.begin <= g.size()) {
            // An empty line after a break covers the break.
            m_VisibleUnits = g[r.begin - 1].unitEnd;
            m_VisibleBytes = g[r.begin - 1].byteEnd;
        }
    }
    if (placed == raw.size()) {
        m_VisibleUnits = m_TotalUnits;
        m_VisibleBytes = static_cast<int>(text.size());
    }
    m_Size = {widest, Height(placed, s)};
    return true;
}

float TextGenerator::GetPreferredWidth(std::string_view text, const TextGenerationSettings& settings) {
    TextGenerationSettings s = settings;
    s.horizontalOverflow = HorizontalWrapMode::Overflow;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    TextGenerator gen;
    gen.Populate(text, s);
    return gen.size().x;
}

float TextGenerator::GetPreferredHeight(std::string_view text, const TextGenerationSettings& settings) {
    TextGenerationSettings s = settings;
    s.verticalOverflow = VerticalWrapMode::Overflow;
    TextGenerator gen;
    gen.Populate(text, s);
    return gen.size().y;
}

}  // namespace engine
