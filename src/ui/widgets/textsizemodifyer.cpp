/*
 * Shrinks the font of a text that is estimated to be too long and restores it when it fits again.
 * Start records the font size and line spacing as the base values; Update checks each frame for a
 * change in text, rectangle or font settings and measures again only then.
 */
#include "ui/widgets/textsizemodifyer.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace {
int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}
}  // namespace

// Characters of up to two bytes count 1 and use kuan_en; longer ones count 2 and use kuan_chs.
textsizemodifyer::Estimate textsizemodifyer::Measure(const std::string& text, int size) const {
    Estimate e;
    const float fs = static_cast<float>(size);
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        if (i + len > text.size()) len = 1;
        if (len <= 2) {
            e.count += 1;
            e.width += kuan_en * fs;
        } else {
            e.count += 2;
            e.width += kuan_chs * fs;
        }
        i += len;
    }
    // The loop has counted tags as ordinary characters, so a flat amount is taken back per closing
    // tag: two colour tags and one size tag remove 66.
    const int o = 25 * Occurrences(text, "</color>") + 16 * Occurrences(text, "</size>");
    e.count -= o;
    e.width -= kuan_en * static_cast<float>(o) * fs;
    e.width += 2;
    return e;
}

void textsizemodifyer::Start() {
    mytex = engine::Ref<engine::Text>(GetComponent<engine::Text>());
    rectTransform = engine::Ref<engine::RectTransform>(GetComponent<engine::RectTransform>());
    my_text.clear();
    if (engine::Text* t = mytex.Get()) {
        fontsize_o = t->fontSize();
        linespace_o = t->lineSpacing;
    }
}

void textsizemodifyer::Update() {
    engine::Text* t = mytex.Get();
    if (!t) return;
    engine::RectTransform* rt = rectTransform.Get();
    const float width = rt ? rt->rect().width : 0, height = rt ? rt->rect().height : 0;
    if (t->text() != my_text || width != my_width || height != my_height) need_resize = true;
    // Only a size that is neither the base nor the shrunk one becomes a new base, so the
    // component's own change is not mistaken for one from outside.
    if (t->fontSize() != fontsize_o && t->fontSize() != fontsize_t) {
        fontsize_o = t->fontSize();
        need_resize = true;
    }
    if (t->lineSpacing != linespace_o && t->lineSpacing != set_linespace) {
        linespace_o = t->lineSpacing;
        need_resize = true;
    }
    if (!need_resize) return;
    need_resize = false;
    my_text = t->text();
    my_width = width;
    my_height = height;
    // Measured at the base size, not the current one; otherwise a shrunk text could seem to fit
    // and be enlarged again.
    const Estimate e = Measure(my_text, fontsize_o);
    now_len = e.count;
    const bool tooLong = autoCheck ? e.width > width : e.count > manual_maxlen;
    if (tooLong) {
        // With scale 0.8 and base 24, 19.2 becomes 19, unless font_minsize is higher.
        fontsize_t = std::max(static_cast<int>(std::floor(scale * static_cast<float>(fontsize_o))), font_minsize);
        t->SetFontSize(fontsize_t);
        t->lineSpacing = set_linespace;
    } else {
        t->SetFontSize(fontsize_o);
        t->lineSpacing = linespace_o;
    }
    t->SetVerticesDirty();
}
