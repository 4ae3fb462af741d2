#include "engine/ui/TextGenerator.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "engine/assets/Font.h"

namespace engine {

namespace {

struct Glyph {
    char32_t c = 0;
    float advance = 0;
    float size = 0;   // box height: the glyph's size, or a picture's size
    int unit = 0;     // UTF-16 index of the glyph's first unit
    int unitEnd = 0;  // UTF-16 index just after it
    int byte = 0;
    int byteEnd = 0;
    bool tag = false;   // part of a rich-text tag: no room, no break
    bool quad = false;  // a picture tag's glyph (its first character)
    Color32 color;
};

// Decodes UTF-8; a malformed byte stands for itself (one unit).
std::vector<Glyph> Decode(std::string_view s, int fontSize) {
    std::vector<Glyph> out;
    out.reserve(s.size());
    int unit = 0;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        char32_t c = b;
        std::size_t len = 1;
        if (b >= 0xF0 && b < 0xF8)
            len = 4, c = b & 0x07;
        else if (b >= 0xE0 && b < 0xF0)
            len = 3, c = b & 0x0F;
        else if (b >= 0xC0 && b < 0xE0)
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
        g.size = static_cast<float>(fontSize);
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

bool Matches(const std::vector<Glyph>& g, std::size_t i, const char* word) {
    for (std::size_t k = 0; word[k]; ++k)
        if (i + k >= g.size() || g[i + k].c != static_cast<char32_t>(word[k])) return false;
    return true;
}

// The ASCII text of glyphs [b, e).
std::string Ascii(const std::vector<Glyph>& g, std::size_t b, std::size_t e) {
    std::string out;
    for (std::size_t i = b; i < e; ++i) out += g[i].c < 0x80 ? static_cast<char>(g[i].c) : '?';
    return out;
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool ParseColor(std::string v, Color32& out) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
    if (!v.empty() && v[0] == '#') {
        if (v.size() != 7 && v.size() != 9) return false;
        std::uint8_t ch[4] = {0, 0, 0, 255};
        for (std::size_t k = 0; k + 1 < v.size(); k += 2) {
            const int hi = Hex(v[k + 1]), lo = k + 2 < v.size() ? Hex(v[k + 2]) : -1;
            if (hi < 0 || lo < 0) return false;
            ch[k / 2] = static_cast<std::uint8_t>(hi * 16 + lo);
        }
        out = {ch[0], ch[1], ch[2], ch[3]};
        return true;
    }
    static const struct {
        const char* name;
        Color32 color;
    } kNames[] = {{"red", {255, 0, 0, 255}},       {"green", {0, 128, 0, 255}},     {"blue", {0, 0, 255, 255}},
                  {"white", {255, 255, 255, 255}}, {"black", {0, 0, 0, 255}},       {"yellow", {255, 255, 0, 255}},
                  {"cyan", {0, 255, 255, 255}},    {"magenta", {255, 0, 255, 255}}, {"grey", {128, 128, 128, 255}},
                  {"gray", {128, 128, 128, 255}},  {"orange", {255, 165, 0, 255}},  {"purple", {128, 0, 128, 255}},
                  {"brown", {165, 42, 42, 255}},   {"lime", {0, 255, 0, 255}},      {"silver", {192, 192, 192, 255}}};
    for (const auto& n : kNames)
        if (v == n.name) {
            out = n.color;
            return true;
        }
    return false;
}

bool ParseNumber(const std::string& v, float& out) {
    if (v.empty()) return false;
    char* end = nullptr;
    const float f = std::strtof(v.c_str(), &end);
    if (end != v.c_str() + v.size() || !(f > 0) || !std::isfinite(f)) return false;
    out = f;
    return true;
}

// The value of attribute `name=` in a picture tag's text, up to a space, '/' or the end.
std::string Attribute(const std::string& tag, const char* name) {
    const std::string key = std::string(" ") + name + "=";
    const std::size_t at = tag.find(key);
    if (at == std::string::npos) return {};
    std::size_t b = at + key.size(), e = b;
    while (e < tag.size() && tag[e] != ' ' && tag[e] != '/' && tag[e] != '>') ++e;
    return tag.substr(b, e - b);
}

// Marks the tags, sizes and colours the glyphs by the tags around them.
void MarkTags(std::vector<Glyph>& g, bool rich, int fontSize, Color32 base) {
    std::vector<Color32> colors{base};
    std::vector<float> sizes{static_cast<float>(fontSize)};
    for (std::size_t i = 0; i < g.size(); ++i) {
        if (rich && g[i].c == '<') {
            static const char* const kTags[] = {"b>",    "/b>",    "i>",        "/i>",        "color=", "/color>",
                                                "size=", "/size>", "material=", "/material>", "quad"};
            std::size_t end = 0;
            const char* which = nullptr;
            for (const char* tag : kTags) {
                if (!Matches(g, i + 1, tag)) continue;
                const std::size_t k = std::char_traits<char>::length(tag);
                std::size_t j = i + k;  // the '>' for the closed forms
                if (tag[k - 1] != '>') {
                    j = i + 1 + k;
                    while (j < g.size() && g[j].c != '>' && g[j].c != '\n') ++j;
                    if (j >= g.size() || g[j].c != '>') break;
                }
                end = j + 1;
                which = tag;
                break;
            }
            if (which) {
                const std::string name = which;
                const std::size_t valueStart = i + 1 + name.size();
                if (name == "color=") {
                    Color32 c = colors.back();
                    ParseColor(Ascii(g, valueStart, end - 1), c);
                    colors.push_back(c);
                } else if (name == "/color>") {
                    if (colors.size() > 1) colors.pop_back();
                } else if (name == "size=") {
                    float s = sizes.back();
                    ParseNumber(Ascii(g, valueStart, end - 1), s);
                    sizes.push_back(s);
                } else if (name == "/size>") {
                    if (sizes.size() > 1) sizes.pop_back();
                }
                for (std::size_t k = i; k < end; ++k) {
                    g[k].tag = true;
                    g[k].advance = 0;
                }
                if (name == "quad") {
                    float s = sizes.back();
                    ParseNumber(Attribute(Ascii(g, i, end), "size"), s);
                    Glyph& q = g[i];
                    q.tag = false;
                    q.quad = true;
                    q.c = 0xFFFC;
                    q.size = s;
                    q.advance = s;
                    q.color = colors.back();
                }
                i = end - 1;
                continue;
            }
        }
        const float s = sizes.back();
        g[i].size = s;
        g[i].advance = TextGenerator::Advance(g[i].c, 1) * s;
        g[i].color = colors.back();
    }
}

struct RawLine {
    std::size_t begin = 0, end = 0;  // glyph range, line break excluded
    float width = 0;
};

bool IsSpace(const Glyph& g) {
    return !g.tag && !g.quad && (g.c == ' ' || g.c == '\t' || g.c == 0xA0 || g.c == 0x3000);
}
bool IsBreak(const Glyph& g) { return !g.tag && g.c == '\n'; }
bool IsZeroWidth(char32_t c) { return (c >= 0x200B && c <= 0x200D) || c == 0x2060 || c == 0xFEFF; }

// Sum of the advances; with trimSpaces, the spaces at the end (tags between them aside) count
// for nothing.
float Width(const std::vector<Glyph>& g, std::size_t b, std::size_t e, bool trimSpaces) {
    if (trimSpaces)
        while (e > b && (g[e - 1].tag || IsSpace(g[e - 1]))) --e;
    float w = 0;
    for (std::size_t i = b; i < e; ++i) w += g[i].advance;
    return w;
}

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

float LineHeight(const std::vector<Glyph>& g, const RawLine& r, int size) {
    float h = 0;
    for (std::size_t i = r.begin; i < r.end && i < g.size(); ++i)
        if (!g[i].tag) h = std::max(h, g[i].size);
    return h > 0 ? h : static_cast<float>(size);
}

// The texture coordinates of a character's cell.
void CellUv(char32_t c, Vector2 uv[4]) {
    constexpr float cell = 1.0f / 64.0f;
    const std::uint32_t n = static_cast<std::uint32_t>(c) % 4096u;
    const float u = static_cast<float>(n % 64u) * cell, v = static_cast<float>(n / 64u) * cell;
    uv[0] = {u, v + cell};
    uv[1] = {u + cell, v + cell};
    uv[2] = {u + cell, v};
    uv[3] = {u, v};
}

}  // namespace

bool TextGenerator::IsWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

float TextGenerator::Advance(char32_t c, int fontSize) {
    if (c < 0x20 || c == 0x7F || IsZeroWidth(c)) return 0;
    return static_cast<float>(fontSize) * (IsWide(c) ? 1.0f : 0.5f);
}

bool TextGenerator::Populate(std::string_view text, const TextGenerationSettings& s) {
    m_Lines.clear();
    m_Verts.clear();
    m_VisibleUnits = m_VisibleBytes = m_VisibleChars = m_TotalUnits = m_SizeUsed = 0;
    m_Size = {};
    int size = s.fontSize;
    if (size == 0 && s.font) size = s.font->fontSize;
    // A bitmap font's glyphs have the font's own size, whatever size is asked for.
    if (s.font && !s.font->dynamic && s.font->fontSize > 0) size = s.font->fontSize;
    if (size < 1) return false;
    if (s.resizeTextForBestFit && s.resizeTextMinSize >= 1 && s.resizeTextMaxSize >= s.resizeTextMinSize) {
        for (int fit = s.resizeTextMaxSize; fit > s.resizeTextMinSize; --fit)
            if (Layout(text, s, fit)) return true;
        size = s.resizeTextMinSize;
    }
    Layout(text, s, size);
    return true;
}

bool TextGenerator::Layout(std::string_view text, const TextGenerationSettings& s, int size) {
    m_Lines.clear();
    m_Verts.clear();
    m_VisibleUnits = m_VisibleBytes = m_VisibleChars = 0;
    m_SizeUsed = size;
    std::vector<Glyph> g = Decode(text, size);
    m_TotalUnits = g.empty() ? 0 : g.back().unitEnd;
    MarkTags(g, s.richText, size, Color32::From(s.color));
    // Dynamic fonts (and the fixed metric) lay out in units and scale the quads to pixels; a
    // bitmap font's glyphs are pixels already, so it lays out in pixels.
    const bool bitmap = s.font && !s.font->dynamic && s.font->fontSize > 0;
    const float factor = s.scaleFactor > 0 ? s.scaleFactor : 1;
    const Vector2 ext = bitmap ? s.generationExtents * factor : s.generationExtents;
    const float scale = bitmap ? 1 : factor;
    const float maxWidth = s.horizontalOverflow == HorizontalWrapMode::Wrap ? ext.x : 0;
    std::vector<RawLine> raw = Lines(g, maxWidth);

    std::vector<float> heights(raw.size()), tops(raw.size());
    float y = 0;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        heights[i] = LineHeight(g, raw[i], size);
        if (i > 0) y += heights[i - 1] * s.lineSpacing;
        tops[i] = y;
    }
    std::size_t placed = raw.size();
    if (s.verticalOverflow == VerticalWrapMode::Truncate) {
        placed = 0;
        while (placed < raw.size() && tops[placed] + heights[placed] <= ext.y + 1e-4f) ++placed;
    }
    float widest = 0;
    std::size_t lastGlyph = 0;  // one past the last glyph the placed lines cover
    for (std::size_t i = 0; i < placed; ++i) {
        const RawLine& r = raw[i];
        Line line;
        line.startCharIdx = r.begin < g.size() ? g[r.begin].unit : m_TotalUnits;
        line.startByte = r.begin < g.size() ? g[r.begin].byte : static_cast<int>(text.size());
        line.width = r.width;
        line.height = heights[i];
        line.topY = tops[i];
        m_Lines.push_back(line);
        widest = std::max(widest, r.width);
        if (r.end > r.begin) {
            m_VisibleUnits = g[r.end - 1].unitEnd;
            m_VisibleBytes = g[r.end - 1].byteEnd;
            lastGlyph = r.end;
        } else if (r.begin > 0 && r.begin <= g.size()) {
            // An empty line after a break covers the break.
            m_VisibleUnits = g[r.begin - 1].unitEnd;
            m_VisibleBytes = g[r.begin - 1].byteEnd;
            lastGlyph = r.begin;
        }
    }
    if (placed == raw.size()) {
        m_VisibleUnits = m_TotalUnits;
        m_VisibleBytes = static_cast<int>(text.size());
        lastGlyph = g.size();
    }
    for (std::size_t i = 0; i < lastGlyph; ++i)
        if (!g[i].tag) ++m_VisibleChars;
    const float total = placed > 0 ? tops[placed - 1] + heights[placed - 1] : 0;
    m_Size = {widest, total};

    // The quads, in the rectangle of the extents around the pivot.
    const float left = -s.pivot.x * ext.x, bottom = -s.pivot.y * ext.y, top = bottom + ext.y;
    const int anchor = static_cast<int>(s.textAnchor);
    const int column = anchor % 3, row = anchor / 3;
    const float textTop = top - (row == 0 ? 0 : row == 1 ? (ext.y - total) / 2 : ext.y - total);
    for (std::size_t li = 0; li < placed; ++li) {
        const RawLine& r = raw[li];
        float pen = left + (column == 0 ? 0 : column == 1 ? (ext.x - r.width) / 2 : ext.x - r.width);
        const float lineBottom = textTop - tops[li] - heights[li];
        for (std::size_t i = r.begin; i < r.end && i < g.size(); ++i) {
            const Glyph& gl = g[i];
            if (gl.tag) continue;
            if (IsSpace(gl) || gl.c == '\r' || (gl.c < 0x20 && !gl.quad)) {
                pen += gl.advance;
                continue;
            }
            UIVertex v[4];
            Vector2 uv[4];
            CellUv(gl.c, uv);
            const bool point = IsZeroWidth(gl.c);
            const float x0 = pen, x1 = point ? pen : pen + gl.advance;
            const float y0 = lineBottom, y1 = point ? lineBottom : lineBottom + gl.size;
            const Vector3 corners[4] = {{x0, y1, 0}, {x1, y1, 0}, {x1, y0, 0}, {x0, y0, 0}};
            for (int k = 0; k < 4; ++k) {
                v[k].position = corners[k] * scale;
                v[k].color = gl.color;
                v[k].uv0 = uv[k];
                m_Verts.push_back(v[k]);
            }
            pen += gl.advance;
        }
    }
    const bool allPlaced = placed == raw.size();
    const bool fitsWide = maxWidth > 0 || widest <= ext.x + 1e-4f;
    return allPlaced && fitsWide;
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
