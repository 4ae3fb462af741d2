#pragma once
// A script error travelling to the C++ caller of a call into the scripts: the
// Lua error text (with its traceback), prefixed by what was called.

#include <stdexcept>
#include <string>

class LuaScriptError : public std::runtime_error {
public:
    explicit LuaScriptError(const std::string& message) : std::runtime_error(message) {}
};
