#pragma once
// A log sink that keeps every line written to it, for tests that check what was logged.
// Add it with OVLogManager::Instance().AddLog(sink).

#include <string>
#include <vector>

#include "core/OVLog.h"

namespace ovtest {

class CaptureLog : public OVLog {
public:
    bool Init() override { return true; }
    void Release() override {}
    void Log(const std::string& line) override { lines.push_back(line); }
    // The lines that contain the text.
    std::vector<std::string> With(const std::string& text) const {
        std::vector<std::string> out;
        for (const std::string& line : lines)
            if (line.find(text) != std::string::npos) out.push_back(line);
        return out;
    }
    std::vector<std::string> lines;
};

}  // namespace ovtest
