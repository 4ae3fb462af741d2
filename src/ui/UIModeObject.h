#pragma once
// An object switched by the global UI mode the scripts set: by default it is inactive while the
// mode is one of its listed modes, or, with DeactivedByUIMode false, active only then.

#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

class UIModeObject : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIModeObject";

    std::vector<int> UIMode;
    bool DeactivedByUIMode = true;

    void Start() override;
    void OnDestroy() override;

    void Evaluate();

    // The new mode; every registered instance is evaluated.
    static void SetUIMode(int nNewUIMode);
    static int GetUIMode() { return s_nUIMode; }
    static void RegisterType();

private:
    static inline int s_nUIMode = 0;
    static std::vector<engine::Ref<UIModeObject>>& Instances();
};
