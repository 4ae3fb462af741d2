#pragma once
// Shows its object only while any of the listed dialogs (by script name) is shown. Every live
// instance is known, so that a dialog's show, hide and destroy steps can reach the ones that
// list it. Unlike UIFXActive it does not recount when it is enabled.

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

class UIFXShow : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIFXShow";

    std::vector<std::string> m_ShowByUI;
    int showCount = 0;

    void Awake() override;
    void OnDestroy() override;

    // Counts the listed dialogs that are shown; the object is active exactly when one is.
    void Recount();

    // A dialog of that script name was shown: every instance listing it counts one more.
    static void OnDlgShow(const std::string& name);
    // A dialog of that script name was hidden or destroyed: every instance listing it recounts.
    static void OnDlgHide(const std::string& name);
    static void OnDlgDestroy(const std::string& name);

    static std::size_t LiveCount();
    static void RegisterType();

private:
    bool Lists(const std::string& name) const;
    void Apply();
    static std::vector<engine::Ref<UIFXShow>>& Instances();
};
