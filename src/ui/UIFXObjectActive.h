#pragma once
// Hides its object while any of the listed keys is registered by an enabled UIFXObjectKey.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

class UIFXObjectActive : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIFXObjectActive";

    std::vector<std::string> m_hideByObjectKey;
    int showCount = 0;

    void Start() override;
    void OnDestroy() override;

    // Counts the listed keys that are registered; the object is active exactly when none is.
    void Recount();
    // Recounts every registered instance.
    static void CheckAll();

    static std::size_t LiveCount();
    static void RegisterType();

private:
    static std::vector<engine::Ref<UIFXObjectActive>>& Instances();
};
