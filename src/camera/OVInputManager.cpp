#include "camera/OVInputManager.h"

#include "core/OVKeyCodeConfig.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "platform/PlatformHelper.h"
#include "ui/OVUIDebug.h"

namespace {

using Platform = PlatformHelper::RuntimePlatform;

Platform Runtime() {
    PlatformHelper* helper = PlatformHelper::Instance();
    return helper ? helper->GetRuntimePlatform() : Platform::WindowsEditor;
}

constexpr std::int32_t Code(engine::KeyCode key) { return static_cast<std::int32_t>(key); }

}  // namespace

OVInputManager& OVInputManager::Instance() {
    static OVInputManager s_instance;
    return s_instance;
}

void OVInputManager::Init() {
    InKeyCodeSetting = false;
    BanKeyEvent = false;
}

void OVInputManager::Update() {
    const Platform runtime = Runtime();
    if (runtime == Platform::WindowsPlayer || runtime == Platform::WindowsEditor || runtime == Platform::WindowsRelease)
        OnKeyEvent();
}

void OVInputManager::OnKeyEvent() {
    using engine::KeyCode;
    if (Runtime() != Platform::WindowsRelease) {
        DebugPanelKeys(Code(KeyCode::Return), Code(KeyCode::Delete), Code(KeyCode::UpArrow), Code(KeyCode::DownArrow));
        return;
    }
    // The release build: the player's bindings stand for the default keys.
    if (InKeyCodeSetting || BanKeyEvent) return;
    const OVKeyCodeConfig& keys = OVKeyCodeConfig::Instance();
    DebugPanelKeys(keys.GetKeyCodeSetting(Code(KeyCode::Return)), keys.GetKeyCodeSetting(Code(KeyCode::Delete)),
                   keys.GetKeyCodeSetting(Code(KeyCode::UpArrow)), keys.GetKeyCodeSetting(Code(KeyCode::DownArrow)));
}

void OVInputManager::DebugPanelKeys(std::int32_t returnKey, std::int32_t deleteKey, std::int32_t upKey,
                                    std::int32_t downKey) {
    OVUIDebug& panel = OVUIDebug::Instance();
    if (!panel.IsShow()) return;
    if (engine::Input::GetKeyDown(returnKey)) panel.DoKeyReturn();
    if (engine::Input::GetKeyDown(deleteKey)) panel.DoKeyDelete();
    if (engine::Input::GetKeyDown(upKey)) panel.DoKeyUp();
    if (engine::Input::GetKeyDown(downKey)) panel.DoKeyDown();
}
