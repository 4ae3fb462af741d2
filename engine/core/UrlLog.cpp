/*
 * Writes each link as one JSON line to the file that Open started; until an Open has succeeded,
 * Write does nothing.
 */
#include "engine/core/UrlLog.h"

#include <nlohmann/json.hpp>

namespace engine {

bool UrlLog::Open(const std::string& path, std::string* error) {
    // Opening a stream that is already open fails, so an earlier file is closed first.
    m_Out.close();
    m_Out.open(path, std::ios::binary | std::ios::trunc);
    if (!m_Out) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

void UrlLog::Write(long long frame, const std::string& url) {
    if (!m_Out.is_open()) return;
    nlohmann::ordered_json line;
    line["frame"] = frame;
    line["url"] = url;
    m_Out << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    m_Out.flush();
}

}  // namespace engine
