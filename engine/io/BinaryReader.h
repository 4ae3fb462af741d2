#pragma once
// A little-endian reader over a byte buffer, in the class library's binary-reader layout:
// 32-bit integers and floats, single bytes, booleans (any non-zero byte is true) and strings
// preceded by their UTF-8 byte length as a 7-bit-encoded number (least significant group
// first, the high bit set on every byte but the last).
//
// Every read is bounds-checked. A read that would pass the end of the buffer, or a length
// that takes more than five bytes or claims more bytes than remain, fails the reader: the
// read answers a zero value, the position stays where the failed read began, and Failed()
// stays true for every later read. Nothing is ever allocated from a declared size before the
// bytes are known to be there.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace engine {

class BinaryReader {
public:
    explicit BinaryReader(std::span<const std::uint8_t> bytes) : m_Bytes(bytes) {}

    std::int32_t ReadInt32() { return static_cast<std::int32_t>(ReadUInt32()); }
    std::uint32_t ReadUInt32() {
        if (!Need(4)) return 0;
        const std::uint8_t* p = m_Bytes.data() + m_Pos;
        m_Pos += 4;
        return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
               static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
    }
    float ReadSingle() { return std::bit_cast<float>(ReadUInt32()); }
    std::uint8_t ReadByte() { return Need(1) ? m_Bytes[m_Pos++] : 0; }
    bool ReadBoolean() { return ReadByte() != 0; }
    // The length prefix, then that many bytes taken as UTF-8 (not validated).
    std::string ReadString();
    // A 7-bit-encoded unsigned 32-bit number of at most five bytes.
    std::uint32_t Read7BitEncodedInt();

    bool Failed() const { return m_Failed; }
    std::size_t Position() const { return m_Pos; }
    std::size_t Remaining() const { return m_Bytes.size() - m_Pos; }

private:
    // True when n more bytes are there; otherwise the reader fails.
    bool Need(std::size_t n) {
        if (!m_Failed && Remaining() >= n) return true;
        m_Failed = true;
        return false;
    }

    std::span<const std::uint8_t> m_Bytes;
    std::size_t m_Pos = 0;
    bool m_Failed = false;
};

}  // namespace engine
