#pragma once
// A file of the links the application was asked to open, for a host that opens none: one JSON
// object per line, {"frame": N, "url": "..."}, flushed as written. A link that is not valid
// UTF-8 has its bad bytes replaced (U+FFFD) so the line stays JSON.

#include <fstream>
#include <string>

namespace engine {

class UrlLog {
public:
    // Starts the file (truncated); false with a reason when it cannot be opened.
    bool Open(const std::string& path, std::string* error);
    bool IsOpen() const { return m_Out.is_open(); }
    void Write(long long frame, const std::string& url);

private:
    std::ofstream m_Out;
};

}  // namespace engine
