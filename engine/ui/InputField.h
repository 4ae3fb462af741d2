#pragma once
// A text box. Clicking, selecting or submitting it focuses it (when interactable); typed text
// then goes in through TypeText and Backspace, within the character limit (UTF-16 units, as the
// engine counts; 0 for none) and the content type's characters. A line break ends the edit of
// a single-line field. Losing the selection or DeactivateInputField ends the edit:
// onEndEdit gets the text. onValueChanged gets the text whenever it changes, except through
// SetTextWithoutNotify. The text component shows the text (dots for passwords and PINs); the
// placeholder is enabled while the text is empty.

#include <string>

#include "engine/core/Delegate.h"
#include "engine/ui/ObjectPath.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace engine {

class InputField : public Selectable,
                   public IPointerClickHandler,
                   public ISubmitHandler,
                   public IUpdateSelectedHandler {
public:
    enum class ContentType {
        Standard = 0,
        Autocorrected = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9,
    };
    enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

    InputField() = default;

    const std::string& text() const { return m_Text; }
    void SetText(std::string text) { Assign(std::move(text), true); }
    void SetTextWithoutNotify(std::string text) { Assign(std::move(text), false); }

    int characterLimit() const { return m_CharacterLimit; }
    void SetCharacterLimit(int limit);
    ContentType contentType = ContentType::Standard;
    LineType lineType = LineType::SingleLine;
    bool readOnly = false;

    Text* textComponent() const { return m_TextComponent.Get(*this); }
    void SetTextComponent(Text* t);
    void SetTextComponentPath(std::string path) { m_TextComponent.SetPath(std::move(path)); }
    Graphic* placeholder() const { return m_Placeholder.Get(*this); }
    void SetPlaceholder(Graphic* g);
    void SetPlaceholderPath(std::string path) { m_Placeholder.SetPath(std::move(path)); }
    nlohmann::json TextComponentJson() const { return m_TextComponent.ToJson(*this); }
    nlohmann::json PlaceholderJson() const { return m_Placeholder.ToJson(*this); }

    MulticastDelegate<const std::string&> onValueChanged;
    MulticastDelegate<const std::string&> onEndEdit;

    // Accepting typed input.
    bool isFocused() const { return m_Focused; }
    void ActivateInputField();
    void DeactivateInputField();
    // Typed text while focused and not read-only; answers whether anything went in.
    bool TypeText(std::string_view typed);
    bool Backspace();

    void OnPointerClick(PointerEventData& eventData) override;
    void OnSubmit(BaseEventData& eventData) override;
    void OnSelect(BaseEventData& eventData) override;
    void OnDeselect(BaseEventData& eventData) override;
    void OnUpdateSelected(BaseEventData& eventData) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void Assign(std::string text, bool notify);
    bool Accepts(char32_t c, const std::string& before) const;
    void UpdateLabel();

    std::string m_Text;
    int m_CharacterLimit = 0;
    bool m_Focused = false;
    ObjectPathRef<Text> m_TextComponent;
    ObjectPathRef<Graphic> m_Placeholder;
};

}  // namespace engine
