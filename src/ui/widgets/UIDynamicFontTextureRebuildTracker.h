#pragma once
// Turns the font-atlas-rebuilt notices of a frame into one rebuild of the texts of each font,
// after all per-frame updates. There is one: the UI manager adds it at start-up; a second one
// logs an error and destroys the object it was added to. Fonts once seen stay in the list.

#include <vector>

#include "engine/assets/Font.h"
#include "engine/core/Delegate.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

class UIDynamicFontTextureRebuildTracker : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIDynamicFontTextureRebuildTracker";

    struct FontUpdateNode {
        bool m_FontTextureRebuilt = false;
        engine::Ref<engine::Font> m_FontRebuilt;
        bool NeedsUpdate() const { return m_FontTextureRebuilt && m_FontRebuilt; }
    };

    // The registered tracker (null once it is gone).
    static UIDynamicFontTextureRebuildTracker* instance() { return m_Instance.Get(); }
    const std::vector<FontUpdateNode>& fontUpdateList() const { return m_FontUpdateList; }

    void Awake() override;
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override;

private:
    void OnFontRebuilt(engine::Font* font);

    // The text system's rebuild of every text of one font; null when there is none.
    void (*m_RebuildForFont)(const engine::Font*) = nullptr;
    std::vector<FontUpdateNode> m_FontUpdateList;
    engine::Delegate<void(engine::Font*)> m_OnRebuilt;
    bool m_Subscribed = false;
    static engine::Ref<UIDynamicFontTextureRebuildTracker> m_Instance;
};
