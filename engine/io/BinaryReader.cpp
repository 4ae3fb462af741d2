#include "engine/io/BinaryReader.h"

#include <bit>
#include <cstring>

namespace engine {

bool BinaryReader::Need(std::size_t n) {
    if (m_Failed) return false;
    if (Remaining() < n) {
        m_Failed = true;
        return false;
    }
    return true;
}

std::uint32_t BinaryReader::ReadUInt32() {
    if (!Need(4)) return 0;
    const std::uint8_t* p = m_Bytes.data() + m_Pos;
    m_Pos += 4;
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int32_t BinaryReader::ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }

float BinaryReader::ReadSingle() { return std::bit_cast<float>(ReadUInt32()); }

std::uint8_t BinaryReader::ReadByte() {
    if (!Need(1)) return 0;
    return m_Bytes[m_Pos++];
}

bool BinaryReader::ReadBoolean() { return ReadByte() != 0; }

std::uint32_t BinaryReader::Read7BitEncodedInt() {
    if (m_Failed) return 0;
    const std::size_t start = m_Pos;
    std::uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        if (Remaining() < 1) break;
        const std::uint8_t b = m_Bytes[m_Pos++];
        // The fifth byte carries the top four bits only.
        if (i == 4 && b > 0x0F) break;
        value |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) return value;
    }
    m_Pos = start;
    m_Failed = true;
    return 0;
}

std::string BinaryReader::ReadString() {
    const std::size_t start = m_Pos;
    const std::uint32_t length = Read7BitEncodedInt();
    if (m_Failed) return {};
    if (Remaining() < length) {
        m_Pos = start;
        m_Failed = true;
        return {};
    }
    std::string text(reinterpret_cast<const char*>(m_Bytes.data() + m_Pos), length);
    m_Pos += length;
    return text;
}

}  // namespace engine
