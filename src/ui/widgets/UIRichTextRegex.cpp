#include "ui/widgets/UIRichTextRegex.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <memory>
#include <stdexcept>

std::string_view UIRichTextRegex::Match::Group(std::string_view text, std::size_t n) const {
    if (n == 0) return text.substr(whole.offset, whole.length);
    if (n > groups.size() || !groups[n - 1].matched) return {};
    return text.substr(groups[n - 1].offset, groups[n - 1].length);
}

UIRichTextRegex::UIRichTextRegex(std::string_view pattern) {
    int errorCode = 0;
    PCRE2_SIZE errorOffset = 0;
    m_Code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                           PCRE2_UTF | PCRE2_UCP | PCRE2_DOTALL | PCRE2_MATCH_INVALID_UTF, &errorCode, &errorOffset,
                           nullptr);
    if (!m_Code) {
        PCRE2_UCHAR message[256];
        pcre2_get_error_message(errorCode, message, sizeof message);
        throw std::invalid_argument("rich text expression " + std::string(pattern) + ": " +
                                    reinterpret_cast<const char*>(message));
    }
}

UIRichTextRegex::~UIRichTextRegex() { pcre2_code_free(m_Code); }

namespace {
struct MatchData {
    explicit MatchData(const pcre2_code* code) : data(pcre2_match_data_create_from_pattern(code, nullptr)) {}
    ~MatchData() { pcre2_match_data_free(data); }
    pcre2_match_data* data;
};
}  // namespace

std::vector<UIRichTextRegex::Match> UIRichTextRegex::Matches(std::string_view text) const {
    std::vector<Match> out;
    MatchData md(m_Code);
    const auto* subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    std::size_t start = 0;
    while (start <= text.size()) {
        const int rc = pcre2_match(m_Code, subject, text.size(), start, 0, md.data, nullptr);
        if (rc < 0) break;  // no match, or an error: no more matches
        const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.data);
        Match m;
        m.whole = {ov[0], ov[1] - ov[0], true};
        const std::uint32_t pairs = pcre2_get_ovector_count(md.data);
        for (std::uint32_t g = 1; g < pairs; ++g) {
            if (ov[2 * g] == PCRE2_UNSET)
                m.groups.push_back({});
            else
                m.groups.push_back({ov[2 * g], ov[2 * g + 1] - ov[2 * g], true});
        }
        out.push_back(m);
        if (ov[1] > ov[0]) {
            start = ov[1];
        } else {
            // An empty match: step over one whole character.
            start = ov[1] + 1;
            while (start < text.size() && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) ++start;
        }
    }
    return out;
}

bool UIRichTextRegex::IsMatch(std::string_view text) const {
    MatchData md(m_Code);
    return pcre2_match(m_Code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, md.data, nullptr) >= 0;
}

std::string UIRichTextRegex::Replace(std::string_view text, std::string_view replacement) const {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    for (const Match& m : Matches(text)) {
        out.append(text.substr(at, m.whole.offset - at));
        out.append(replacement);
        at = m.whole.offset + m.whole.length;
    }
    out.append(text.substr(at));
    return out;
}

std::size_t UIRichTextRegex::CodePoints(std::string_view text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 1;
        if (i + len > text.size()) len = 1;
        for (std::size_t k = 1; k < len; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) {
                len = 1;
                break;
            }
        i += len;
        ++n;
    }
    return n;
}
