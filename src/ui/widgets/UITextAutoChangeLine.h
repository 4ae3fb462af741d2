#pragma once
// Re-cuts the text of its object, when it wraps onto n lines, into lines of balanced length:
// with v the characters the generator placed (code points, tags not counted), b = v / n,
// rest = v - b × (n - 2) and first = rest / 2 (integer divisions), the first line gets first
// characters, the lines between b each and the last rest - first; characters beyond v are
// dropped. Tags are kept whole where they stand and count for nothing.

#include "engine/scene/Component.h"
#include "engine/ui/TextGenerator.h"

class UITextAutoChangeLine : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UITextAutoChangeLine";
    void ChangeLine();

private:
    engine::TextGenerator m_textGenerator;
};
