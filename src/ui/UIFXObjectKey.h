#pragma once
// Registers a key while it is enabled, so that every UIFXObjectActive listing the key hides its
// object meanwhile. A key is held by one component at a time; a second one asking for it is
// logged and ignored, but disabling either frees the key.

#include <map>
#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

class UIFXObjectKey : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIFXObjectKey";

    std::string ObjectKeyName;

    void OnEnable() override;
    void OnDisable() override;

    static bool HasKey(const std::string& key);
    // The component holding the key, or null.
    static UIFXObjectKey* Holder(const std::string& key);
    static void RegisterType();

private:
    friend class UIFXObjectActive;
    static std::map<std::string, engine::Ref<UIFXObjectKey>>& Keys();
};
