#pragma once
// The typewriter text: a new text is revealed glyph by glyph, the whole of it within ShowTime
// seconds of game time whatever its length (at once for ShowTime ≤ 0). After time t it shows
// trunc(t / ShowTime × total) visible glyphs; quads that draw nothing (all four corners at one
// point) on the way are shown without counting, so they do not slow the reveal. Elapsed time
// gets the engine's slack for summed frame times, so ten frames of 0.05 s reach half a second. The mesh is
// rebuilt only when the number shown changes, and when a new text is stored, so the old glyphs
// never stay on screen.
//
// A text equal to the one shown changes nothing; an empty text when the shown one is empty
// neither. Enabling starts the reveal again.

#include "engine/ui/Text.h"
#include "engine/ui/VertexHelper.h"

// A quad draws something unless its corners 1, 2 and 3 each equal corner 0 in x and y (within
// the smallest float).
bool UITextIsVisibleGlyph(const engine::UIVertex* quad);
// The setter rule of the self-animating texts: an empty value is stored unless the text is empty
// already, the same text is not stored again (and does not restart the animation).
bool UITextSetterTakes(const std::string& current, const std::string& value);

class UIDynamicText : public engine::Text {
public:
    static constexpr const char* TypeName = "UIDynamicText";

    float ShowTime = 1;

    void SetText(std::string text) override;
    void OnEnable() override;
    void Update() override;

    int totalCharacter() const { return m_TotalCharacter; }
    int curShowCount() const { return m_CurShowCount; }
    double startTime() const { return m_StartTime; }
    bool needRecount() const { return m_NeedRecount; }

protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override;

private:
    void Reset();

    // Game time of the reveal's start, kept as the engine's double so that elapsed time is exact.
    double m_StartTime = 0;
    bool m_NeedRecount = false;
    int m_TotalCharacter = 0;
    int m_CurShowCount = 0;
};
