/*
 * Forwards the engine's callbacks to the OVGame singleton and keeps the static pointer through
 * which StartRoutine finds its host. Awake sets that pointer and OnDestroy clears it. Routines
 * started in between run on this component; at other times the fallback argument decides.
 */
#include "core/GameInterface.h"

#include "core/OVGame.h"
#include "engine/core/Engine.h"
#include "engine/scene/GameObject.h"
#include "platform/HostSDKEnum.h"
#include "platform/PlatformHelper.h"

GameInterface* GameInterface::m_Instance = nullptr;

bool GameInterface::CanPlayCG() {
    PlatformHelper* bridge = PlatformHelper::Instance();
    if (!bridge) return true;
    // The agreement is checked last, so OVGame is asked only when platform id and runtime platform
    // both match.
    return !(bridge->GetPlatformId() == static_cast<int>(HostSDKEnum::EPlatformType::EPlatformType_Halvenrode) &&
             bridge->GetRuntimePlatform() == PlatformHelper::RuntimePlatform::IPhonePlayer &&
             !OVGame::Instance().IsAgreePrivcy());
}

bool GameInterface::StartRoutine(engine::Routine routine, RoutineFallback fallback) {
    if (GameInterface* host = Instance()) {
        host->StartCoroutine(std::move(routine));
        return true;
    }
    if (fallback == RoutineFallback::None) return false;
    engine::Engine::Instance().StartRoutine(std::move(routine));
    return true;
}

void GameInterface::Awake() {
    // Set before OnStartUp, so that a routine started during start-up already finds this component
    // as host.
    m_Instance = this;
    RegisterMessage("OnMessage", [](const std::string& text) { OVGame::Instance().OnMessage(text); });
    RegisterMessage("OnEventFromSdk", [](const std::string& text) { OVGame::Instance().OnEventFromSdk(text); });
    OVGame::Instance().OnStartUp();
    engine::Object::DontDestroyOnLoad(GetGameObject());
}

void GameInterface::Start() { OVGame::Instance().OnFirstFrame(); }
void GameInterface::Update() { OVGame::Instance().OnUpdate(); }
void GameInterface::FixedUpdate() { OVGame::Instance().OnFixedUpdate(); }
void GameInterface::LateUpdate() { OVGame::Instance().OnLateUpdate(); }
void GameInterface::OnApplicationPause(bool paused) { OVGame::Instance().OnApplicationPause(paused); }
void GameInterface::OnApplicationQuit() { OVGame::Instance().OnApplicationQuit(); }

void GameInterface::OnDestroy() {
    // If a later instance's Awake has replaced the pointer, destroying the older one must leave it
    // alone.
    if (m_Instance == this) m_Instance = nullptr;
}
