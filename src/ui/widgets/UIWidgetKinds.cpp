#include "ui/widgets/UIWidgetKinds.h"

#include <algorithm>
#include <cmath>

#include "core/OVLogManager.h"
#include "engine/assets/PngTexture.h"
#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/TextGenerator.h"
#include "resources/OVAssetsManager.h"

namespace {

// The code point at s[i] and its byte length; a broken sequence counts as one byte.
char32_t DecodeAt(const std::string& s, std::size_t i, std::size_t& len) {
    const auto c = static_cast<unsigned char>(s[i]);
    len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
    if (i + len > s.size()) len = 1;
    if (len == 1) return c;
    char32_t cp = c & (0x7F >> len);
    for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return cp;
}

}  // namespace

void UIDynamicText::SetText(std::string text) {
    if (text != m_Shown) {
        m_Shown = text;
        ++m_Starts;
    }
    engine::Text::SetText(std::move(text));
}

void UIScrollText::SetText(std::string text) {
    if (text != m_Shown) {
        m_Shown = text;
        ++m_Starts;
    }
    engine::Text::SetText(std::move(text));
}

void UITextAutoChangeLine::ChangeLine() {
    engine::Text* text = GetComponent<engine::Text>();
    if (!text) return;
    std::string flat;
    for (char c : text->text())
        if (c != '\n') flat += c;
    engine::RectTransform* rt = text->rectTransform();
    const float width = rt ? rt->rect().width : 0;
    engine::TextGenerator generator;
    generator.Populate(flat, text->GetGenerationSettings({width, 0}));
    const int lines = generator.lineCount();
    if (lines <= 1 || width <= 0) {
        text->SetText(std::move(flat));
        return;
    }
    const float total = engine::TextGenerator::GetPreferredWidth(flat, text->GetGenerationSettings({}));
    const float share = total / static_cast<float>(lines);
    std::string out;
    float run = 0;
    int breaks = 0;
    for (std::size_t i = 0; i < flat.size();) {
        std::size_t len = 1;
        const char32_t cp = DecodeAt(flat, i, len);
        const float advance = engine::TextGenerator::Advance(cp, text->fontSize());
        if (breaks < lines - 1 && run > 0 && run + advance > share * static_cast<float>(breaks + 1) + 0.001f) {
            out += '\n';
            ++breaks;
        }
        run += advance;
        out.append(flat, i, len);
        i += len;
    }
    text->SetText(std::move(out));
}

void UIContentFitText::FitContent(engine::Text* text, engine::RectTransform* rect) {
    if (!text || !rect) return;
    if (horizontalFit) rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Horizontal, text->preferredWidth());
    if (verticalFit) rect->SetSizeWithCurrentAnchors(engine::RectTransform::Axis::Vertical, text->preferredHeight());
}

void UIPageScrollView::InitListPage() {
    m_Count = 0;
    m_Page = 0;
    engine::ScrollRect* scroll = GetComponent<engine::ScrollRect>();
    engine::RectTransform* content = scroll ? scroll->content() : nullptr;
    if (!content) return;
    engine::Transform* t = content->GetTransform();
    for (int i = 0; i < t->childCount(); ++i)
        if (t->GetChild(i)->GetGameObject()->ActiveSelf()) ++m_Count;
    ScrollToPage(0);
}

void UIPageScrollView::ScrollToPage(int page) {
    if (m_Count <= 0) return;
    m_Page = page < 0 ? 0 : page >= m_Count ? m_Count - 1 : page;
    engine::ScrollRect* scroll = GetComponent<engine::ScrollRect>();
    if (!scroll) return;
    const float position = m_Count > 1 ? static_cast<float>(m_Page) / static_cast<float>(m_Count - 1) : 0;
    // Vertical pages run from the top (1) down.
    if (vertical)
        scroll->SetVerticalNormalizedPosition(1 - position);
    else
        scroll->SetHorizontalNormalizedPosition(position);
}

bool UIImagePhoto::SetImageFile(const std::string& file) {
    engine::Image* image = GetComponent<engine::Image>();
    if (!image) return false;
    std::string error;
    std::shared_ptr<engine::Texture> texture = engine::PngTexture::Load(file, error);
    if (!texture) {
        OVLogManager::Instance().LogError("UIImagePhoto cannot show \"{0}\": {1}", file, error);
        return false;
    }
    auto sprite = std::make_shared<engine::Sprite>(texture->GetName());
    sprite->texture = texture;
    sprite->rect = {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)};
    m_Sprite = sprite;
    m_File = file;
    image->SetSprite(std::move(sprite));
    return true;
}

UIFrameAnimation::~UIFrameAnimation() { Detach(); }

void UIFrameAnimation::Detach() {
    if (m_TaskId != 0) OVAssetsManager::Instance().RemoveLoad(m_TaskId, {}, m_OnLoaded, {});
    m_TaskId = 0;
    m_Loading.clear();
}

void UIFrameAnimation::LoadSprites(const std::string& atlas, const std::string& name) {
    Detach();
    if (!m_OnLoaded)
        m_OnLoaded = LoadMultiAction([this](const AssetObjects& objs, const std::string&, AssetType) {
            m_TaskId = 0;
            OnLoaded(objs);
        });
    m_Prefix = name;
    m_Loading = "ui/" + atlas + ".bundle";
    m_TaskId = OVAssetsManager::Instance().LoadUIMultiAssets(m_Loading, m_OnLoaded, AssetType::UI);
}

void UIFrameAnimation::OnLoaded(const AssetObjects& objs) {
    std::vector<std::shared_ptr<engine::Sprite>> frames;
    for (const auto& obj : objs)
        if (auto sprite = std::dynamic_pointer_cast<engine::Sprite>(obj))
            if (sprite->GetName().starts_with(m_Prefix)) frames.push_back(std::move(sprite));
    const std::string bundle = std::move(m_Loading);
    m_Loading.clear();
    if (frames.empty()) return;
    UnloadSprites();
    m_Frames = std::move(frames);
    m_Bundle = bundle;
    OVAssetsManager::Instance().IncAssetBundleRefCount(m_Bundle);
    Show();
}

void UIFrameAnimation::UnloadSprites() {
    m_Frames.clear();
    m_Frame = 0;
    m_Elapsed = 0;
    if (!m_Bundle.empty()) OVAssetsManager::Instance().DecAssetBundleRefCount(m_Bundle);
    m_Bundle.clear();
}

void UIFrameAnimation::Show() {
    engine::Image* image = GetComponent<engine::Image>();
    if (!image || m_Frames.empty()) return;
    image->SetSprite(m_Frames[static_cast<std::size_t>(m_Frame)]);
    if (useNativeSize) image->SetNativeSize();
}

void UIFrameAnimation::Update() {
    if (m_Frames.size() < 2) return;
    m_Elapsed += engine::Time::deltaTime();
    for (int guard = 0; guard < 1000; ++guard) {
        const std::size_t i = static_cast<std::size_t>(m_Frame);
        float t = frameTimes.empty() ? DefaultFrameTime : frameTimes[std::min(i, frameTimes.size() - 1)];
        if (t <= 0) t = DefaultFrameTime;
        if (m_Elapsed < t) break;
        m_Elapsed -= t;
        m_Frame = (m_Frame + 1) % static_cast<int>(m_Frames.size());
    }
    Show();
}
