/*
 * Text, newline and flush go out per call, without level checks.
 */
#include "core/OVDefaultLog.h"

#include <cstdio>

void OVDefaultLog::Log(const std::string& strLog) {
    std::fwrite(strLog.data(), 1, strLog.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
