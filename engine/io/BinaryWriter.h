#pragma once
// The writing half of BinaryReader: appends little-endian values to a byte buffer, strings
// with their UTF-8 byte length as a 7-bit-encoded prefix (200 bytes -> 0xC8 0x01).

#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class BinaryWriter {
public:
    void WriteInt32(std::int32_t value) { WriteUInt32(static_cast<std::uint32_t>(value)); }
    void WriteUInt32(std::uint32_t value);
    void WriteSingle(float value);
    void WriteByte(std::uint8_t value) { m_Bytes.push_back(value); }
    void WriteBoolean(bool value) { m_Bytes.push_back(value ? 1 : 0); }
    void WriteString(std::string_view text);
    void Write7BitEncodedInt(std::uint32_t value);

    const std::vector<std::uint8_t>& Bytes() const { return m_Bytes; }
    std::vector<std::uint8_t> TakeBytes() { return std::move(m_Bytes); }

private:
    std::vector<std::uint8_t> m_Bytes;
};

}  // namespace engine
