#pragma once
// The regular expressions of the rich text, on PCRE2 with UTF, Unicode properties (so \s and
// friends know U+3000 and U+00A0) and the single-line option (a dot matches a line break too).
// Offsets and lengths of matches are UTF-8 bytes; callers that count characters convert them
// with CodePoints.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct pcre2_real_code_8;

class UIRichTextRegex {
public:
    struct Span {
        std::size_t offset = 0;  // bytes
        std::size_t length = 0;
        bool matched = false;
    };
    struct Match {
        Span whole;
        std::vector<Span> groups;  // group 1 first
        std::string_view Group(std::string_view text, std::size_t n) const;
    };

    // A pattern that does not compile throws std::invalid_argument (the patterns are fixed).
    explicit UIRichTextRegex(std::string_view pattern);
    ~UIRichTextRegex();
    UIRichTextRegex(const UIRichTextRegex&) = delete;
    UIRichTextRegex& operator=(const UIRichTextRegex&) = delete;

    bool IsMatch(std::string_view text) const;
    // Every match, left to right, none overlapping.
    std::vector<Match> Matches(std::string_view text) const;
    // The text with every match replaced by the replacement.
    std::string Replace(std::string_view text, std::string_view replacement = {}) const;

    // Code points of a UTF-8 text (a broken byte counts one).
    static std::size_t CodePoints(std::string_view text);

private:
    pcre2_real_code_8* m_Code = nullptr;
};
