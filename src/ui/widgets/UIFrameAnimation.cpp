/*
 * Steps through a list of sprites on the object's image by counting frame time down. LoadSprites
 * starts a load whose callback, OnLoaded, picks and sorts the sprites, takes the bundle reference
 * and shows the first frame; SetFrames supplies the list without a load. Update moves the index on
 * when m_duration runs out. Detach ends the pending load or the held reference, and runs before a
 * new source is set, on unloading and when the component goes.
 */
#include "ui/widgets/UIFrameAnimation.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Image.h"
#include "resources/OVAssetsManager.h"

UIFrameAnimation::~UIFrameAnimation() { Detach(); }

engine::Image* UIFrameAnimation::TheImage() {
    if (!m_image.Get()) m_image = engine::Ref<engine::Image>(GetComponent<engine::Image>());
    return m_image.Get();
}

float UIFrameAnimation::DurationAt(int index) const {
    // Handled first, because size() - 1 on an empty list would wrap round to a huge index.
    if (frameTimes.empty()) return SecPerFrame;
    const std::size_t i = std::min(static_cast<std::size_t>(index), frameTimes.size() - 1);
    return frameTimes[i];
}

// Cancels a pending load, or gives back the bundle of loaded frames.
void UIFrameAnimation::Detach() {
    if (m_taskID != 0) OVAssetsManager::Instance().RemoveLoad(m_taskID, {}, m_OnLoaded, {});
    m_taskID = 0;
    if (m_holdsBundle && !fileName.empty()) OVAssetsManager::Instance().DecAssetBundleRefCount(fileName);
    m_holdsBundle = false;
}

void UIFrameAnimation::LoadSprites(const std::string& atlas, const std::string& name) {
    engine::Image* image = TheImage();
    if (!image) return;
    // Has to come before fileName changes: Detach gives the reference back under the old name.
    Detach();
    m_loaded = false;
    image->SetEnabled(false);
    AtlasName = atlas;
    SpriteName = name;
    fileName = "ui/" + atlas + ".bundle";
    // Made once and kept, so Detach can pass RemoveLoad the same callback the load was started
    // with.
    if (!m_OnLoaded)
        m_OnLoaded =
            LoadMultiAction([this](const AssetObjects& objs, const std::string&, AssetType) { OnLoaded(objs); });
    m_taskID = OVAssetsManager::Instance().LoadUIMultiAssets(fileName, m_OnLoaded, AssetType::UI);
}

void UIFrameAnimation::OnLoaded(const AssetObjects& objs) {
    // The load is over, so a later Detach has no task to cancel.
    m_taskID = 0;
    m_loaded = true;
    // Taken even when no sprite matches; m_holdsBundle makes Detach give it back exactly once.
    OVAssetsManager::Instance().IncAssetBundleRefCount(fileName);
    m_holdsBundle = true;
    std::vector<std::shared_ptr<engine::Sprite>> frames;
    for (const auto& obj : objs)
        if (auto sprite = std::dynamic_pointer_cast<engine::Sprite>(obj))
            if (sprite->GetName().find(SpriteName) != std::string::npos) frames.push_back(std::move(sprite));
    // Names compare as text, so "run_10" comes before "run_2"; numbers need equal width to play in
    // order.
    std::stable_sort(frames.begin(), frames.end(),
                     [](const auto& a, const auto& b) { return a->GetName() < b->GetName(); });
    m_listSprites = std::move(frames);
    // Without a match the image stays disabled and Update idles.
    if (m_listSprites.empty()) return;
    m_spriteIndex = 0;
    m_duration = DurationAt(0);
    if (engine::Image* image = TheImage()) image->SetEnabled(true);
    ShowFrame();
}

void UIFrameAnimation::SetFrames(std::vector<std::shared_ptr<engine::Sprite>> frames) {
    Detach();
    m_listSprites = std::move(frames);
    m_loaded = !m_listSprites.empty();
    m_spriteIndex = 0;
    m_duration = DurationAt(0);
    ShowFrame();
}

void UIFrameAnimation::UnloadSprites() {
    Detach();
    if (engine::Image* image = TheImage()) image->SetSprite(nullptr);
    m_listSprites.clear();
    m_loaded = false;
}

void UIFrameAnimation::SetUseNativeSize(bool flag) {
    useNativeSize = flag;
    engine::Image* image = TheImage();
    if (flag && image && image->sprite()) image->SetNativeSize();
}

void UIFrameAnimation::ShowFrame() {
    engine::Image* image = TheImage();
    if (!image || m_listSprites.empty()) return;
    image->SetSprite(m_listSprites[static_cast<std::size_t>(currentFrame())]);
    if (useNativeSize) image->SetNativeSize();
}

void UIFrameAnimation::Start() {
    TheImage();
    if (!m_listSprites.empty() && m_taskID == 0) m_loaded = true;
}

void UIFrameAnimation::Update() {
    if (!m_loaded || m_listSprites.empty()) return;
    m_duration -= engine::Time::deltaTime();
    if (m_duration > 0) return;
    // Wrap the counter before it overflows; the shown frame only depends on it modulo the count.
    const int count = static_cast<int>(m_listSprites.size());
    // With 3 frames the counter goes 1, 2, 3, 1, which shows frames 1, 2, 0, 1.
    m_spriteIndex = (m_spriteIndex % count) + 1;
    ShowFrame();
    // Added, not assigned: after overrunning by 0.02 s, a 0.1 s frame lasts 0.08 s.
    m_duration += DurationAt(currentFrame());
}
