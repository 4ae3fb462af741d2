#pragma once
// A text with pictures and links.
//
// Pictures: a tag <quad name=atlas:sprite size=S width=W /> reserves an S × S glyph; a pooled
// UIFrameAnimation image under the text shows the atlas's sprites whose names hold the sprite
// name over that glyph, placed in the frame after the mesh that found the glyph (the glyph itself
// draws nothing). The pool only grows: images the text does not need are deactivated, images
// destroyed from outside are dropped at the next refresh.
//
// Links: <a href=value>content</a> shows the content; its glyphs get one box per line they cover
// and an underline in their colour. A click inside a box calls OVUIManager::DoTextLinkClick(value,
// full path of the node), then onRichTextClick(value, event); a click beside every link calls
// onRichTextClick("", event).
//
// The displayed text, the links and the pictures are recomputed whenever the mesh is marked, the
// boxes and picture positions whenever it is built. Link indices are first mesh vertices, four
// per glyph: only characters that make glyphs count (a picture counts one; spaces and line breaks
// none); indices count code points, never bytes or UTF-16 units, so every script counts alike.

#include <map>
#include <string>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/render/Rect.h"
#include "engine/ui/EventHandlers.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/Text.h"

class UIFrameAnimation;

class UIRichText : public engine::Text, public engine::IPointerClickHandler {
public:
    static constexpr const char* TypeName = "UIRichText";

    struct HrefInfo {
        int startIndex = 0;  // first mesh vertex of the linked glyphs
        int endIndex = 0;    // last vertex
        std::string name;    // the link value
        std::vector<engine::Rect> boxes;
        engine::Color color = engine::Color::White();
    };
    using RichTextClickEvent = engine::Delegate<void(const std::string&, engine::PointerEventData&)>;

    // Lines laid out as if pictures took no height (designer-set).
    bool ignoreQuadSize = false;
    // The vertical correction the last build computed for ignoreQuadSize.
    float quadOffset = 0;
    RichTextClickEvent onRichTextClick;

    // The text with each link replaced by its content; fills the link list (indices only).
    std::string GetOutputText();
    // Displayed text, link list and picture images for the current text.
    void UpdateQuadImage();

    const std::string& outputText() const { return m_OutputText; }
    const std::vector<HrefInfo>& hrefInfos() const { return m_HrefInfos; }
    const std::vector<engine::Ref<UIFrameAnimation>>& imagesPool() const { return m_ImagesPool; }
    const std::vector<int>& imagesVertexIndex() const { return m_ImagesVertexIndex; }
    const std::map<int, engine::Vector2>& imagesPos() const { return m_ImagesPos; }

    // The engine's mark, then the displayed text, links and pictures (while enabled).
    void SetVerticesDirty() override;
    void OnEnable() override;
    void OnDisable() override;
    float preferredWidth() const override;
    float preferredHeight() const override;
    void OnPointerClick(engine::PointerEventData& eventData) override;
    void Update() override;

protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override;

private:
    std::vector<engine::Ref<UIFrameAnimation>> m_ImagesPool;
    std::map<int, engine::Vector2> m_ImagesPos;
    bool m_nUpdateImagesPostion = false;
    std::vector<int> m_ImagesVertexIndex;
    std::string m_OutputText;
    std::vector<HrefInfo> m_HrefInfos;
    bool m_Live = false;  // enabled: text changes refresh the pictures at once
};
