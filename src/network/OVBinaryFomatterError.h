#pragma once
// Raised by a formatter's readers when unpacking cannot go on: the end of the
// stream reached, malformed UTF-8 or Base64, a repeated dictionary key.

#include <stdexcept>
#include <string>

class OVBinaryFomatterError : public std::runtime_error {
public:
    explicit OVBinaryFomatterError(const std::string& what) : std::runtime_error(what) {}
};
