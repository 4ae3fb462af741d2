#pragma once
// The entry component: the one engine component the engine talks to. Every
// engine moment and both native entry points are forwarded to OVGame; the
// component also hosts the client's resumable routines for the whole process.

#include <string>

#include "engine/core/Routine.h"
#include "engine/scene/Component.h"

class GameInterface : public engine::Behaviour {
public:
    // The name of the first scene's object that carries this component; the
    // native side sends its messages to it by this name.
    static constexpr const char* ObjectName = "GameInterface";

    static GameInterface* Instance() { return m_Instance; }

    // Where the client's routines run: on the entry component, so that they stop
    // with it. While there is none (a manager driven on its own), the routine
    // runs on the engine, or with RoutineFallback::None is not run at all (for
    // work that has nobody to answer without the entry). Answers whether it runs.
    enum class RoutineFallback { Engine, None };
    static bool StartRoutine(engine::Routine routine, RoutineFallback fallback = RoutineFallback::Engine);

    // False only while publisher 105 on an iPhone waits for the privacy agreement.
    static bool CanPlayCG();
    // Called by the splash screen when the opening film starts.
    static void OnPlayCG() {}

    void Awake() override;
    void Start() override;
    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    static GameInterface* m_Instance;
};
