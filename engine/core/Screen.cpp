#include "engine/core/Screen.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>

namespace engine {

namespace {

struct ScreenState {
    int width = Screen::DefaultWidth;
    int height = Screen::DefaultHeight;
    bool fullScreen = true;
    int sleepTimeout = Screen::SystemSetting;
};

ScreenState& State() {
    static ScreenState s_state;
    return s_state;
}

std::string Trimmed(std::string text) {
    const auto isSpace = [](char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; };
    while (!text.empty() && isSpace(text.back())) text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && isSpace(text[start])) ++start;
    return text.substr(start);
}

}  // namespace

int Screen::width() { return State().width; }
int Screen::height() { return State().height; }
bool Screen::fullScreen() { return State().fullScreen; }

void Screen::SetResolution(int width, int height, bool fullscreen) {
    if (width <= 0 || height <= 0) return;
    State().width = width;
    State().height = height;
    State().fullScreen = fullscreen;
}

int Screen::sleepTimeout() { return State().sleepTimeout; }
void Screen::SetSleepTimeout(int timeout) { State().sleepTimeout = timeout; }

void Screen::ResetForTests() { State() = ScreenState{}; }

std::string SystemInfo::deviceModel() {
    std::ifstream in("/sys/devices/virtual/dmi/id/product_name");
    std::string name;
    if (in && std::getline(in, name)) {
        name = Trimmed(name);
        if (!name.empty()) return name;
    }
    utsname info{};
    if (uname(&info) == 0) return info.machine;
    return "unknown";
}

int SystemInfo::systemMemorySize() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    const std::int64_t megabytes = static_cast<std::int64_t>(pages) * pageSize / (1024 * 1024);
    return megabytes > INT32_MAX ? INT32_MAX : static_cast<int>(megabytes);
}

std::string SystemInfo::operatingSystem() {
    utsname info{};
    if (uname(&info) != 0) return "unknown";
    return std::string(info.sysname) + " " + info.release + " " + info.machine;
}

}  // namespace engine
