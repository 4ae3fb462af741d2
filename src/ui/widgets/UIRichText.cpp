#include "ui/widgets/UIRichText.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/VertexHelper.h"
#include "ui/OVUIManager.h"
#include "ui/widgets/UIFrameAnimation.h"
#include "ui/widgets/UIRichTextRegex.h"

namespace {

using Regex = UIRichTextRegex;

// The expressions, compiled once (single-line, UTF, Unicode properties).
const Regex& PictureRegex() {
    static const Regex r(R"(<quad name=(.+?) size=(\d*\.?\d+%?) width=(\d*\.?\d+%?) />)");
    return r;
}
const Regex& HrefRegex() {
    static const Regex r(R"(<a href=([^>\n\s]+)>(.*?)(</a>))");
    return r;
}
const Regex& AnyTag() {
    static const Regex r("<.*?>");
    return r;
}
const Regex& ColorTag() {
    static const Regex r("<color=(.+?)>");
    return r;
}
const Regex& PictureTagRemoval() {
    static const Regex r("<quad name(.+?)>");
    return r;
}
const Regex& PictureTagPositions() {
    static const Regex r("<quad(.+?)>");
    return r;
}
const Regex& SpacesAndBreaks() {
    static const Regex r("[\\x{3000}\\x{0020}\\r\\n]");
    return r;
}
const Regex& WhiteSpace() {
    static const Regex r("\\s+");
    return r;
}
const Regex& Ideographic() {
    static const Regex r("[\\x{3000}]");
    return r;
}
const Regex& IdeographicOrNoBreak() {
    static const Regex r("[\\x{3000}\\x{00a0}]");
    return r;
}

std::size_t Cp(std::string_view s) { return Regex::CodePoints(s); }

// Every occurrence of a plain text removed.
std::string RemoveAll(std::string s, std::string_view what) {
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at)) s.erase(at, what.size());
    return s;
}

// The length of the white space at the start, in code points (white space as the class library
// trims it: the Unicode spaces, tab, line breaks).
std::size_t LeadingWhiteSpace(std::string_view s) {
    static const Regex lead("^\\s+");
    const auto m = lead.Matches(s);
    return m.empty() ? 0 : Cp(s.substr(m[0].whole.offset, m[0].whole.length));
}

int Index4(std::size_t glyphs) { return static_cast<int>(std::min<std::size_t>(glyphs, 0x1FFFFFFF)) * 4; }

}  // namespace

std::string UIRichText::GetOutputText() {
    m_HrefInfos.clear();
    const std::string& source = text();
    if (source.find("<a href=") == std::string::npos) return source;
    std::string builder, counting;
    const std::string pure = AnyTag().Replace(source);
    const std::size_t lead = Ideographic().IsMatch(pure) ? LeadingWhiteSpace(source) : 0;
    const bool mode = IdeographicOrNoBreak().IsMatch(pure);
    auto stripFirst = [](std::string_view s) { return SpacesAndBreaks().Replace(AnyTag().Replace(s)); };
    auto strip = [&](std::string_view s) { return mode ? stripFirst(s) : WhiteSpace().Replace(AnyTag().Replace(s)); };
    std::size_t start = 0, quads = 0;
    for (const Regex::Match& m : HrefRegex().Matches(source)) {
        const std::string_view stretch = std::string_view(source).substr(start, m.whole.offset - start);
        const std::size_t q = PictureRegex().Matches(stretch).size();
        builder.append(stretch);
        counting += strip(stretch);
        const std::string_view content = m.Group(source, 2);
        const std::string shown = stripFirst(content);
        const std::size_t base = Cp(counting) + lead + quads + q;
        HrefInfo info;
        info.startIndex = Index4(base);
        info.endIndex = Index4(base + Cp(shown)) - 1;
        info.name = std::string(m.Group(source, 1));
        m_HrefInfos.push_back(std::move(info));
        builder.append(content);
        counting += shown;
        start = m.whole.offset + m.whole.length;
        quads += q;
    }
    builder.append(source, start, std::string::npos);
    return builder;
}

void UIRichText::SetVerticesDirty() {
    engine::Text::SetVerticesDirty();
    // While a template is read, fields arrive before the object is enabled: its enabling runs
    // the refresh once everything is in place.
    if (m_Live) UpdateQuadImage();
}

void UIRichText::OnEnable() {
    m_Live = true;
    engine::Text::OnEnable();
}

void UIRichText::OnDisable() {
    m_Live = false;
    engine::Text::OnDisable();
}

void UIRichText::UpdateQuadImage() {
    m_OutputText = GetOutputText();
    m_ImagesVertexIndex.clear();
    std::size_t count = 0;
    if (m_OutputText.find("<quad name=") != std::string::npos) {
        const std::string s = RemoveAll(ColorTag().Replace(m_OutputText), "</color>");
        const auto full = PictureRegex().Matches(s);
        std::string compact;
        compact.reserve(s.size());
        for (char c : s)
            if (c != ' ' && c != '\n') compact += c;
        const auto marks = PictureTagPositions().Matches(compact);
        std::size_t skipped = 0;
        engine::RectTransform* mine = rectTransform();
        for (std::size_t i = 0; i < full.size(); ++i) {
            if (i < marks.size()) {
                const std::size_t at = Cp(std::string_view(compact).substr(0, marks[i].whole.offset));
                m_ImagesVertexIndex.push_back(Index4(at - std::min(at, skipped)));
                skipped += Cp(std::string_view(compact).substr(marks[i].whole.offset, marks[i].whole.length)) - 1;
            } else {
                m_ImagesVertexIndex.push_back(Index4(0x1FFFFFFF));
            }
            m_ImagesPool.erase(std::remove_if(m_ImagesPool.begin(), m_ImagesPool.end(),
                                              [](const engine::Ref<UIFrameAnimation>& r) { return !r; }),
                               m_ImagesPool.end());
            if (m_ImagesPool.empty())
                for (UIFrameAnimation* a : GetGameObject()->GetComponentsInChildren<UIFrameAnimation>())
                    m_ImagesPool.emplace_back(a);
            if (m_ImagesPool.size() <= i) {
                engine::GameObject* go = engine::GameObject::Create("RichTextImage");
                go->SetLayer(GetGameObject()->GetLayer());
                go->GetTransform()->SetParent(GetTransform(), false);
                engine::RectTransform::Of(go);
                go->GetTransform()->SetLocalPosition({-100000, -100000, 0});
                go->GetTransform()->SetLocalRotation(engine::Quaternion::Identity());
                go->GetTransform()->SetLocalScale({1, 1, 1});
                auto* image = go->AddComponent<engine::Image>();
                image->raycastTarget = false;
                m_ImagesPool.emplace_back(go->AddComponent<UIFrameAnimation>());
            }
            UIFrameAnimation* entry = m_ImagesPool[i].Get();
            if (!entry) continue;
            const std::string name(full[i].Group(s, 1));
            const std::size_t colon = name.find(':');
            if (colon != std::string::npos && name.find(':', colon + 1) == std::string::npos) {
                const std::string atlas = name.substr(0, colon), sprite = name.substr(colon + 1);
                if (atlas != entry->AtlasName || sprite != entry->SpriteName) entry->LoadSprites(atlas, sprite);
            }
            engine::GameObject* go = entry->GetGameObject();
            if (auto* image = go->GetComponent<engine::Image>()) image->SetMaterial(OVUIManager::Instance().matDefUI);
            const float size = std::strtof(std::string(full[i].Group(s, 2)).c_str(), nullptr);
            if (engine::RectTransform* rt = engine::RectTransform::Of(go)) {
                rt->SetSizeDelta({size, size});
                if (mine) rt->SetAnchors(mine->anchorMin(), mine->anchorMax());
            }
            go->SetActive(true);
            ++count;
        }
    }
    for (std::size_t i = count; i < m_ImagesPool.size(); ++i)
        if (UIFrameAnimation* entry = m_ImagesPool[i].Get()) entry->GetGameObject()->SetActive(false);
}

void UIRichText::OnPopulateMesh(engine::VertexHelper& vh) {
    SuppressFontRebuilt(true);
    const engine::TextGenerationSettings settings = GetGenerationSettings(RectSize());
    engine::TextGenerator& gen = generator();
    float y0 = 0;
    const bool correct = ignoreQuadSize && !m_ImagesVertexIndex.empty();
    if (correct) {
        gen.Populate(PictureTagRemoval().Replace(m_OutputText), settings);
        if (!gen.verts().empty()) y0 = gen.verts()[0].position.y;
    }
    gen.Populate(m_OutputText, settings);
    std::vector<engine::UIVertex> verts = gen.verts();
    float offset = 0;
    if (correct && !verts.empty()) {
        quadOffset = y0 - verts[0].position.y;
        offset = quadOffset;
    }
    vh.Clear();
    if (verts.empty()) {
        SuppressFontRebuilt(false);
        return;
    }
    const float unitsPerPixel = 1 / pixelsPerUnit();
    const engine::Vector2 r = RoundingOffset(verts, unitsPerPixel);
    if (r == engine::Vector2{0, 0})
        for (engine::UIVertex& v : verts) v.position.y += offset;
    AddQuads(verts, unitsPerPixel, r, vh);
    SuppressFontRebuilt(false);

    const int vertexCount = vh.currentVertCount();
    engine::UIVertex v;
    for (std::size_t k = 0; k < m_ImagesVertexIndex.size(); ++k) {
        const int first = m_ImagesVertexIndex[k];
        if (first > vertexCount - 4) continue;
        engine::Vector2 size{0, 0};
        if (k < m_ImagesPool.size())
            if (UIFrameAnimation* entry = m_ImagesPool[k].Get())
                if (engine::RectTransform* rt = engine::RectTransform::Of(entry->GetGameObject()))
                    size = rt->rect().size();
        vh.PopulateUIVertex(v, first);
        m_ImagesPos[static_cast<int>(k)] = {v.position.x + size.x / 2, v.position.y - size.y / 2 - 3};
        m_nUpdateImagesPostion = true;
        v.uv0 = {0, 0};
        for (int i = 0; i < 4; ++i) vh.SetUIVertex(v, first + i);
    }

    for (HrefInfo& info : m_HrefInfos) {
        info.boxes.clear();
        int i = info.startIndex;
        if (i < 0 || i >= vertexCount) continue;
        vh.PopulateUIVertex(v, i);
        engine::Rect box{v.position.x, v.position.y, 0, 0};
        float prevX = v.position.x;
        while (i < info.endIndex && i < vertexCount) {
            vh.PopulateUIVertex(v, i);
            const engine::Vector3 p = v.position;
            bool newLine = false;
            if (i >= 1 && i % 4 == 0) {
                newLine = p.x < prevX;
                prevX = p.x;
            }
            if (newLine || p.x < box.xMin()) {
                info.boxes.push_back(box);
                box = {p.x, p.y, 0, 0};
            } else {
                const float x0 = std::min(box.xMin(), p.x), y0b = std::min(box.yMin(), p.y);
                const float x1 = std::max(box.xMax(), p.x), y1 = std::max(box.yMax(), p.y);
                box = {x0, y0b, x1 - x0, y1 - y0b};
            }
            ++i;
        }
        info.color = v.color.ToColor();
        info.boxes.push_back(box);
    }

    if (m_HrefInfos.empty() || vertexCount < 4) return;
    gen.Populate("_", settings);
    if (gen.verts().size() < 4) return;
    const std::vector<engine::UIVertex> tmpl(gen.verts().begin(), gen.verts().begin() + 4);
    const float a = (tmpl[0].uv0.x - tmpl[3].uv0.x) / 2;
    const float b = (tmpl[0].uv0.y - tmpl[1].uv0.y) / 2;
    const float t = static_cast<float>(fontSize()) * 0.0667f;
    for (const HrefInfo& info : m_HrefInfos) {
        if (info.startIndex >= vertexCount) continue;
        const engine::Color32 color = engine::Color32::From(info.color);
        for (const engine::Rect& box : info.boxes) {
            engine::UIVertex quad[4] = {tmpl[0], tmpl[1], tmpl[2], tmpl[3]};
            const engine::Vector3 corners[4] = {{box.x, box.y, 0},
                                                {box.x + box.width, box.y, 0},
                                                {box.x + box.width, box.y - t, 0},
                                                {box.x, box.y - t, 0}};
            for (int k = 0; k < 4; ++k) {
                quad[k].position = corners[k];
                quad[k].color = color;
            }
            quad[0].uv0.x -= a;
            quad[1].uv0.x -= a;
            quad[2].uv0.x += a;
            quad[3].uv0.x += a;
            quad[0].uv0.y -= b;
            quad[3].uv0.y -= b;
            quad[1].uv0.y += b;
            quad[2].uv0.y += b;
            vh.AddUIVertexQuad(quad);
        }
    }
}

void UIRichText::Update() {
    if (!m_nUpdateImagesPostion) return;
    m_nUpdateImagesPostion = false;
    for (std::size_t k = 0; k < m_ImagesPool.size(); ++k) {
        auto it = m_ImagesPos.find(static_cast<int>(k));
        UIFrameAnimation* entry = m_ImagesPool[k].Get();
        if (it == m_ImagesPos.end() || !entry) continue;
        if (engine::RectTransform* rt = engine::RectTransform::Of(entry->GetGameObject()))
            if (!(rt->anchoredPosition() == it->second)) rt->SetAnchoredPosition(it->second);
    }
}

float UIRichText::preferredWidth() const {
    return engine::TextGenerator::GetPreferredWidth(m_OutputText, GetGenerationSettings({0, 0}));
}

float UIRichText::preferredHeight() const {
    return engine::TextGenerator::GetPreferredHeight(m_OutputText, GetGenerationSettings({RectSize().x, 0}));
}

void UIRichText::OnPointerClick(engine::PointerEventData& eventData) {
    engine::Vector2 local;
    engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(rectTransform(), eventData.pressPosition,
                                                                     eventData.pressEventCamera(), local);
    const engine::Ref<UIRichText> self(this);
    for (const HrefInfo& info : m_HrefInfos) {
        for (const engine::Rect& box : info.boxes) {
            if (!(local.x >= box.xMin() && local.x < box.xMax() && local.y >= box.yMin() && local.y < box.yMax()))
                continue;
            // The handlers may set a new text, which rebuilds the links: nothing of the list is
            // read after the first call.
            const std::string name = info.name;
            OVUIManager::Instance().DoTextLinkClick(name, OVUIManager::GetObjectFullPath(GetTransform()));
            if (!self) return;
            if (onRichTextClick) {
                const RichTextClickEvent handler = onRichTextClick;
                handler(name, eventData);
            }
            return;
        }
    }
    if (onRichTextClick) {
        const RichTextClickEvent handler = onRichTextClick;
        handler("", eventData);
    }
}
