#pragma once
// The Lua host. Until the interpreter is built, the host exists with the entry
// points the boot calls and, as before its start script has run, ignores every
// call into the scripts.

#include <string>

class OVLuaScripteManager {
public:
    static OVLuaScripteManager& Instance();

    void Init();
    // Runs the start script and its initialisation call; calls into the scripts are delivered from then on.
    void Start();
    void Update();
    void OnApplicationQuit();

    // Calls a script function by its dotted global name; ignored until the start script has run.
    template <class... A>
    void CallLuaFunction(const std::string& functionName, A&&... args) {
        if (!m_bInit) return;
        (void)functionName;
        ((void)args, ...);
    }

    bool IsInit() const { return m_bInit; }

private:
    bool m_bInit = false;
};
