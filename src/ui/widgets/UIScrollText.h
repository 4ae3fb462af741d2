#pragma once
// The marquee text: a one-line text whose period (its extent from x 0 to its last visible glyph,
// plus SpaceNum widths of the letter "O") is wider than its rectangle scrolls to the left at
// MoveSpeed units per second of game time without end; what leaves on the left comes in again
// from the right. Glyphs not wholly inside the rectangle grown by 1 unit are dropped whole, also
// when the text stands still. The mesh is rebuilt every frame while enabled.
//
// A text equal to the one shown changes nothing; an empty text when the shown one is empty
// neither. A new text or enabling starts the scroll again from its start.

#include "engine/ui/Text.h"

class UIScrollText : public engine::Text {
public:
    static constexpr const char* TypeName = "UIScrollText";

    float MoveSpeed = 1;
    int SpaceNum = 4;

    void SetText(std::string text) override;
    void OnEnable() override;
    void Update() override;

    float textWidth() const { return m_TextWidth; }
    float startTime() const { return m_StartTime; }

protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override;

private:
    void Reset();
    // The settings of one unwrapped line for the rectangle's size.
    engine::TextGenerationSettings LineSettings() const;

    float m_StartTime = 0;
    bool m_NeedRecount = false;
    float m_TextWidth = 0;
};
