/*
 * Edits a line or block of UTF-8 text and mirrors it into a label and a placeholder. Typed text
 * passes through TypeText, which filters it by content type and limit, and text changes end in
 * Assign, which stores the text, refreshes the label and raises the change event. Typing and
 * Backspace work only while the field is focused and not read-only; focus comes from a click,
 * submit or select and is lost on deselect, disable or an ending newline. Lengths are counted in
 * UTF-16 units although storage is in bytes.
 */
#include "engine/ui/InputField.h"

#include "engine/core/Engine.h"

namespace engine {

namespace {

struct CodePoint {
    char32_t c;
    std::size_t bytes;
};

// Decodes the character starting at byte i, which must be inside s. The bytes C3 A9 give 0xE9 with
// length 2. Malformed or cut-off sequences come back as a single byte, so callers' loops advance
// by at least one byte and end.
CodePoint DecodeOne(std::string_view s, std::size_t i) {
    const unsigned char b = static_cast<unsigned char>(s[i]);
    std::size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
    if (i + len > s.size()) len = 1;
    char32_t c = len == 1 ? b : (len == 2 ? b & 0x1F : len == 3 ? b & 0x0F : b & 0x07);
    for (std::size_t k = 1; k < len; ++k) {
        const unsigned char cb = static_cast<unsigned char>(s[i + k]);
        if ((cb & 0xC0) != 0x80) return {b, 1};
        c = (c << 6) | (cb & 0x3F);
    }
    return {c, len};
}

int Utf16Length(std::string_view s) {
    int n = 0;
    for (std::size_t i = 0; i < s.size();) {
        const CodePoint cp = DecodeOne(s, i);
        // Code points from 0x10000 up take a surrogate pair in UTF-16, so they count as two.
        n += cp.c >= 0x10000 ? 2 : 1;
        i += cp.bytes;
    }
    return n;
}

// The longest prefix of s of at most `units` UTF-16 units, cut between characters.
std::string CutToUnits(const std::string& s, int units) {
    int n = 0;
    std::size_t i = 0;
    while (i < s.size()) {
        const CodePoint cp = DecodeOne(s, i);
        const int w = cp.c >= 0x10000 ? 2 : 1;
        // A character that fits only in part is left out: a letter followed by a two-unit
        // character, cut to 2 units, leaves just the letter.
        if (n + w > units) break;
        n += w;
        i += cp.bytes;
    }
    return s.substr(0, i);
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char32_t c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

void InputField::SetCharacterLimit(int limit) {
    m_CharacterLimit = limit < 0 ? 0 : limit;
    // A limit of 0 means unlimited. Assign takes its text by value, so passing m_Text hands it a
    // copy that it can shorten and compare with the original.
    if (m_CharacterLimit > 0 && Utf16Length(m_Text) > m_CharacterLimit) Assign(m_Text, true);
}

void InputField::Assign(std::string text, bool notify) {
    if (m_CharacterLimit > 0 && Utf16Length(text) > m_CharacterLimit) text = CutToUnits(text, m_CharacterLimit);
    // Compared after the cut, so text that differs only beyond the limit raises no event.
    if (text == m_Text) return;
    m_Text = std::move(text);
    // The label is refreshed before the event, so listeners see it matching the new text.
    UpdateLabel();
    if (notify) Engine::RaiseGuarded("InputField.onValueChanged", onValueChanged, m_Text);
}

void InputField::SetTextComponent(Text* t) {
    m_TextComponent.Set(t);
    UpdateLabel();
}

void InputField::SetPlaceholder(Graphic* g) {
    m_Placeholder.Set(g);
    UpdateLabel();
}

void InputField::UpdateLabel() {
    if (Text* t = textComponent()) {
        if (contentType == ContentType::Password || contentType == ContentType::Pin)
            t->SetText(std::string(static_cast<std::size_t>(Utf16Length(m_Text)), '*'));
        else
            t->SetText(m_Text);
    }
    if (Graphic* p = placeholder()) p->SetEnabled(m_Text.empty());
}

// Decides on one character given the text before it. A minus is accepted only at the start and a
// decimal point only once, so typing 1.2.3 into an empty decimal field leaves 1.23.
bool InputField::Accepts(char32_t c, const std::string& before) const {
    switch (contentType) {
        case ContentType::IntegerNumber:
            return IsDigit(c) || (c == '-' && before.empty());
        case ContentType::DecimalNumber:
            return IsDigit(c) || (c == '-' && before.empty()) || (c == '.' && before.find('.') == std::string::npos);
        case ContentType::Alphanumeric:
            return IsDigit(c) || IsAsciiLetter(c);
        case ContentType::Pin:
            return IsDigit(c);
        default:
            // Control characters other than tab and newline are refused, which also drops a
            // carriage return in multi-line text.
            return c >= 0x20 || c == '\t' || c == '\n';
    }
}

void InputField::ActivateInputField() {
    if (m_Focused || !IsActiveAndEnabled() || !IsInteractable()) return;
    m_Focused = true;
}

void InputField::DeactivateInputField() {
    if (!m_Focused) return;
    // Cleared before the event, so a listener that deactivates the field again returns early and
    // does not raise it twice.
    m_Focused = false;
    Engine::RaiseGuarded("InputField.onEndEdit", onEndEdit, m_Text);
}

bool InputField::TypeText(std::string_view typed) {
    if (!m_Focused || readOnly) return false;
    // Works on a copy and assigns it once at the end, so a long paste raises at most one change
    // event. Characters are appended at the end of the text.
    std::string next = m_Text;
    bool ended = false;
    for (std::size_t i = 0; i < typed.size();) {
        const CodePoint cp = DecodeOne(typed, i);
        const std::string bytes(typed.substr(i, cp.bytes));
        i += cp.bytes;
        if (cp.c == '\n' || cp.c == '\r') {
            if (lineType != LineType::MultiLineNewline) {
                ended = true;
                break;
            }
        }
        // Tested against the text built so far, not m_Text, so the rules also hold between
        // characters typed in the same call. A refused character is skipped and the rest continue.
        if (!Accepts(cp.c, next)) continue;
        if (m_CharacterLimit > 0 && Utf16Length(next) + (cp.c >= 0x10000 ? 2 : 1) > m_CharacterLimit) break;
        next += bytes;
    }
    const bool changed = next != m_Text;
    Assign(std::move(next), true);
    // Ends editing after the text is stored, so onEndEdit receives what was typed before the
    // newline.
    if (ended) DeactivateInputField();
    return changed;
}

bool InputField::Backspace() {
    if (!m_Focused || readOnly || m_Text.empty()) return false;
    // Steps back over continuation bytes to the start of the last character, so a multi-byte
    // character is removed whole.
    std::size_t cut = m_Text.size() - 1;
    while (cut > 0 && (static_cast<unsigned char>(m_Text[cut]) & 0xC0) == 0x80) --cut;
    Assign(m_Text.substr(0, cut), true);
    return true;
}

void InputField::OnPointerClick(PointerEventData& e) {
    if (e.button != PointerEventData::InputButton::Left) return;
    ActivateInputField();
}

void InputField::OnSubmit(BaseEventData&) {
    if (!m_Focused) ActivateInputField();
}

void InputField::OnSelect(BaseEventData& e) {
    Selectable::OnSelect(e);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& e) {
    DeactivateInputField();
    Selectable::OnDeselect(e);
}

void InputField::OnUpdateSelected(BaseEventData&) {}

void InputField::OnEnable() {
    Selectable::OnEnable();
    UpdateLabel();
}

void InputField::OnDisable() {
    // Ends the edit first, so disabling a focused field still raises onEndEdit.
    DeactivateInputField();
    Selectable::OnDisable();
}

}  // namespace engine
