/*
 * Decodes the variable-length number and the string whose length prefix that number is.
 */
#include "engine/io/BinaryReader.h"

namespace engine {

std::uint32_t BinaryReader::Read7BitEncodedInt() {
    if (m_Failed) return 0;
    const std::size_t start = m_Pos;
    std::uint32_t value = 0;
    for (int i = 0; i < 5; ++i) {
        if (Remaining() < 1) break;
        const std::uint8_t b = m_Bytes[m_Pos++];
        // The fifth byte carries the top four bits only.
        if (i == 4 && b > 0x0F) break;
        // Each byte adds seven bits, low group first: 0xC8 0x01 gives 0x48 | (1 << 7) = 200.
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
        // Rewinds over the prefix as well, which was read successfully, so the whole string counts
        // as unread.
        m_Pos = start;
        m_Failed = true;
        return {};
    }
    std::string text(reinterpret_cast<const char*>(m_Bytes.data() + m_Pos), length);
    m_Pos += length;
    return text;
}

}  // namespace engine
