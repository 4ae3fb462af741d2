/*
 * Gathers the fonts whose texture was rebuilt and refreshes their texts later, in LateUpdate,
 * rather than inside the font's event. OnFontRebuilt flags a node for the font, and LateUpdate
 * works through the list and lowers the flags. Nodes stay in the list, so a font that is rebuilt
 * again reuses its own.
 */
#include "ui/widgets/UIDynamicFontTextureRebuildTracker.h"

#include "core/OVLogManager.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Text.h"

engine::Ref<UIDynamicFontTextureRebuildTracker> UIDynamicFontTextureRebuildTracker::m_Instance;

void UIDynamicFontTextureRebuildTracker::Awake() {
    // The first to wake keeps the slot; a later one destroys its whole game object, not just this
    // component.
    if (m_Instance) {
        OVLogManager::Instance().LogError("There is only one DynamicFontTextureRebuildTracker instance allowed!");
        engine::Object::Destroy(GetGameObject());
        return;
    }
    m_Instance = engine::Ref<UIDynamicFontTextureRebuildTracker>(this);
}

void UIDynamicFontTextureRebuildTracker::Start() {
    // A duplicate stops here, so that only the holder of the slot subscribes.
    if (m_Instance.Get() != this) return;
    // Kept as a member because OnDestroy needs the same delegate to unsubscribe.
    m_OnRebuilt = engine::Delegate<void(engine::Font*)>([this](engine::Font* f) { OnFontRebuilt(f); });
    engine::Font::textureRebuilt() += m_OnRebuilt;
    m_Subscribed = true;
    m_RebuildForFont = &engine::Text::RebuildForFont;
}

void UIDynamicFontTextureRebuildTracker::OnFontRebuilt(engine::Font* font) {
    if (!font) return;
    for (FontUpdateNode& node : m_FontUpdateList) {
        if (node.m_FontRebuilt.Get() == font) {
            // Several rebuilds of one font before the next LateUpdate fold into one refresh.
            node.m_FontTextureRebuilt = true;
            return;
        }
    }
    FontUpdateNode node;
    node.m_FontTextureRebuilt = true;
    node.m_FontRebuilt = engine::Ref<engine::Font>(font);
    m_FontUpdateList.push_back(node);
}

void UIDynamicFontTextureRebuildTracker::LateUpdate() {
    // Empty until Start has run on the holder of the slot.
    if (!m_RebuildForFont) return;
    for (FontUpdateNode& node : m_FontUpdateList) {
        if (!node.NeedsUpdate()) continue;
        m_RebuildForFont(node.m_FontRebuilt.Get());
        node.m_FontTextureRebuilt = false;
    }
}

void UIDynamicFontTextureRebuildTracker::OnDestroy() {
    // A component that never subscribed has nothing to remove.
    if (m_Subscribed) engine::Font::textureRebuilt() -= m_OnRebuilt;
    m_Subscribed = false;
}
