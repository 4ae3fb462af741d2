/*
 * Replaces characters of a UTF-8 text through two parallel tables: a character's index in chs
 * picks its replacement in cht. The string overload decodes one sequence at a time with DecodeAt,
 * maps it and appends it re-encoded. ASCII and undecodable bytes are copied unchanged, so
 * malformed input passes through.
 */
#include "core/OVChineseConverter.h"

#include "engine/text/TextUtil.h"

namespace {
#include "core/OVChineseConverterTable.inc"

static_assert(sizeof(kChsTable) == sizeof(kChtTable), "the two tables run in parallel");
static_assert(sizeof(kChsTable) / sizeof(char32_t) == kChineseTableSize + 1, "table size and its count agree");

// The well-formed UTF-8 sequence at pos as a code point, its length in len; 0 in len when the bytes
// there are not one.
char32_t DecodeAt(std::string_view text, std::size_t pos, std::size_t& len) {
    const auto b0 = static_cast<unsigned char>(text[pos]);
    len = 0;
    if (b0 < 0x80) {
        len = 1;
        return b0;
    }
    std::size_t need = 0;
    char32_t cp = 0;
    char32_t min = 0;
    if ((b0 & 0xE0) == 0xC0) {
        need = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        need = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        need = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (pos + need > text.size()) return 0;
    for (std::size_t i = 1; i < need; ++i) {
        const auto b = static_cast<unsigned char>(text[pos + i]);
        if ((b & 0xC0) != 0x80) return 0;
        // Each continuation byte adds six bits: E4 B8 AD gives 0x4, then 0x138, then 0x4E2D.
        cp = (cp << 6) | (b & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 yields 0, below 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    len = need;
    return cp;
}
}  // namespace

const std::u32string_view OVChineseConverter::chs{kChsTable, kChineseTableSize};
const std::u32string_view OVChineseConverter::cht{kChtTable, kChineseTableSize};

char32_t OVChineseConverter::Chs2Cht(char32_t c) {
    // A linear search; if a character occurs twice in chs, the first entry wins.
    const std::size_t i = chs.find(c);
    return i == std::u32string_view::npos ? c : cht[i];
}

std::string OVChineseConverter::Chs2Cht(std::string_view val) {
    std::string out;
    out.reserve(val.size());
    for (std::size_t pos = 0; pos < val.size();) {
        std::size_t len = 0;
        const char32_t c = DecodeAt(val, pos, len);
        if (len == 0) {
            // Advancing a single byte lets a valid sequence right after a stray byte still be
            // converted.
            out.push_back(val[pos]);
            ++pos;
            continue;
        }
        if (len == 1) {
            out.push_back(val[pos]);
        } else {
            engine::TextUtil::AppendUtf8(out, Chs2Cht(c));
        }
        pos += len;
    }
    return out;
}
