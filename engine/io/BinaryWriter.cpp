/*
 * Appends values low byte first by shifting, so the output does not depend on the host's byte
 * order.
 */
#include "engine/io/BinaryWriter.h"

#include <bit>

namespace engine {

void BinaryWriter::WriteUInt32(std::uint32_t value) {
    for (int i = 0; i < 4; ++i) m_Bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void BinaryWriter::WriteSingle(float value) { WriteUInt32(std::bit_cast<std::uint32_t>(value)); }

void BinaryWriter::Write7BitEncodedInt(std::uint32_t value) {
    while (value >= 0x80) {
        // The cast keeps only the low eight bits: 300 writes 0xAC, then 300 >> 7 = 2 ends it as
        // 0x02.
        m_Bytes.push_back(static_cast<std::uint8_t>(value | 0x80));
        value >>= 7;
    }
    m_Bytes.push_back(static_cast<std::uint8_t>(value));
}

void BinaryWriter::WriteString(std::string_view text) {
    Write7BitEncodedInt(static_cast<std::uint32_t>(text.size()));
    m_Bytes.insert(m_Bytes.end(), text.begin(), text.end());
}

}  // namespace engine
