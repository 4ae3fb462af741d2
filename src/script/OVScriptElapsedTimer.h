#pragma once
// Samples how long the frame's steps and the scripts take, by key and sample type.
// Holds the entry points the per-frame and after-frame steps call; sampling
// itself arrives with the script host.

#include <string>

enum class LuaElapsedSampleType : int {
    Update = 0,
    LaterUpdate = 6,
};

class OVScriptElapsedTimer {
public:
    static OVScriptElapsedTimer& Instance();
    void Start(const std::string& key, LuaElapsedSampleType type);
    void Stop(const std::string& key, LuaElapsedSampleType type);
};
