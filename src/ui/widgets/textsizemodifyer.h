#pragma once
// Shrinks the font of the text on its object while the text is too long, and gives the normal
// size back once it fits. Too long: with auto, the estimated width above the rectangle's width;
// otherwise the estimated count above manual_maxlen. The estimate goes by each character's UTF-8
// length: 1 or 2 bytes count one narrow character (kuan_en font sizes wide), 3 or more two
// counts and one wide character (kuan_chs); every "</color>" takes 25 and every "</size>" 16
// narrow characters off again, for the tags around them; the width gets 2 more. Shrunk, the size
// is max(floor(scale × normal size), font_minsize) and the line spacing set_linespace. A size or
// spacing changed from outside becomes the new normal one. Checked every frame, acting only when
// the text, the rectangle or the normal values changed.

#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class RectTransform;
class Text;
}  // namespace engine

class textsizemodifyer : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "textsizemodifyer";

    struct Estimate {
        float width = 0;
        int count = 0;
    };

    float kuan_en = 0.621f;
    float kuan_chs = 1;
    bool autoCheck = true;  // the designer field "auto"
    float scale = 0.76f;
    int font_minsize = 20;
    float set_linespace = 1;
    int manual_maxlen = 0;
    bool need_resize = false;
    int now_len = 0;

    Estimate Measure(const std::string& text, int size) const;
    int fontsizeNormal() const { return fontsize_o; }
    int fontsizeShrunk() const { return fontsize_t; }

    void Start() override;
    void Update() override;

private:
    engine::Ref<engine::Text> mytex;
    engine::Ref<engine::RectTransform> rectTransform;
    std::string my_text;
    float my_width = 0;
    float my_height = 0;
    int fontsize_o = 0;
    int fontsize_t = 0;
    float linespace_o = 1;
};
