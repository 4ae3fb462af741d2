/*
 * Turns numbers, characters, strings, lists and dictionaries into a flat byte stream held in
 * memory, and reads them back. One cursor serves both directions, so reading what was just packed
 * needs a Seek back to its start. Writes end in WriteRaw and reads in ReadRaw, with multi-byte
 * numbers passing through the byte-order helpers on the way. The stream holds no type tags, so
 * values must be unpacked in the order and with the types they were packed. A refused write is
 * logged and returns false with nothing written, while a failed read throws OVBinaryFomatterError.
 */
#include "network/OVBinaryFomatter.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_set>

#include "core/OVLogManager.h"

namespace {

// A character's index is its 6-bit value; Base64Value is the inverse and must change with it.
constexpr char kBase64Chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Three bytes become four characters: "Man" is 0x4D616E, which splits into 19, 22, 5, 46 and gives
// "TWFu". The reserve rounds up to whole groups, so 4 input bytes reserve 8 characters.
std::string EncodeBase64(std::string_view in) {
    std::string out;
    out.reserve((in.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < in.size(); i += 3) {
        // The cast to an unsigned byte comes first, since a negative char would otherwise
        // sign-extend and set bits belonging to its neighbours.
        const std::uint32_t n = (std::uint32_t(std::uint8_t(in[i])) << 16) |
                                (std::uint32_t(std::uint8_t(in[i + 1])) << 8) | std::uint32_t(std::uint8_t(in[i + 2]));
        out += kBase64Chars[(n >> 18) & 63];
        out += kBase64Chars[(n >> 12) & 63];
        out += kBase64Chars[(n >> 6) & 63];
        out += kBase64Chars[n & 63];
    }
    const std::size_t rest = in.size() - i;
    // One byte left fills two characters, the second padded with zero bits: "M" gives "TQ==". Two
    // bytes left fill three characters: "Ma" gives "TWE=". With nothing left, no padding is added.
    if (rest == 1) {
        const std::uint32_t n = std::uint32_t(std::uint8_t(in[i])) << 16;
        out += kBase64Chars[(n >> 18) & 63];
        out += kBase64Chars[(n >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        const std::uint32_t n =
            (std::uint32_t(std::uint8_t(in[i])) << 16) | (std::uint32_t(std::uint8_t(in[i + 1])) << 8);
        out += kBase64Chars[(n >> 18) & 63];
        out += kBase64Chars[(n >> 12) & 63];
        out += kBase64Chars[(n >> 6) & 63];
        out += '=';
    }
    return out;
}

// Returns -1 for a character outside the alphabet, '=' included, so the decoder must deal with
// padding before calling this.
int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// Decodes Base64 text; white space is skipped, padding must be well placed.
bool DecodeBase64(std::string_view in, std::string& out) {
    std::string clean;
    clean.reserve(in.size());
    for (char c : in) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
        clean += c;
    }
    // Counted after white space is dropped, so wrapped text is accepted. Empty text passes and
    // decodes to an empty result.
    if (clean.size() % 4 != 0) return false;
    out.clear();
    for (std::size_t i = 0; i < clean.size(); i += 4) {
        int v[4];
        int pad = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = clean[i + static_cast<std::size_t>(k)];
            if (c == '=') {
                // Padding only in the last group's last two places.
                if (i + 4 != clean.size() || k < 2) return false;
                ++pad;
                v[k] = 0;
            } else {
                // Once padding has begun, a further data character in the group is an error, so
                // "TQ=E" is rejected.
                if (pad > 0) return false;
                v[k] = Base64Value(c);
                if (v[k] < 0) return false;
            }
        }
        const std::uint32_t n = (std::uint32_t(v[0]) << 18) | (std::uint32_t(v[1]) << 12) | (std::uint32_t(v[2]) << 6) |
                                std::uint32_t(v[3]);
        // Each '=' removes one output byte: "TWE=" gives n = 0x4D6100 and pad 1, so only 0x4D and
        // 0x61 are kept.
        out += static_cast<char>((n >> 16) & 0xFF);
        if (pad < 2) out += static_cast<char>((n >> 8) & 0xFF);
        if (pad < 1) out += static_cast<char>(n & 0xFF);
    }
    return true;
}

}  // namespace

OVBinaryFomatter::OVBinaryFomatter() = default;

// Copies the bytes and puts the cursor at 0, ready for reading. Packing right away would overwrite
// the copied data from its start.
OVBinaryFomatter::OVBinaryFomatter(std::span<const std::uint8_t> byteMem)
    : m_Stream(byteMem.begin(), byteMem.end()), m_Length(byteMem.size()), m_Position(0) {}

// Copies only the first m_Length bytes, because m_Stream may be larger than its content. The
// cursor plays no part.
std::vector<std::uint8_t> OVBinaryFomatter::ToArray() {
    return std::vector<std::uint8_t>(m_Stream.begin(), m_Stream.begin() + static_cast<std::ptrdiff_t>(m_Length));
}

// With length 10, Seek(-4, End) moves to 6. A target past the end is accepted: a later read there
// throws, and a later write fills the gap.
std::int64_t OVBinaryFomatter::Seek(std::int64_t offset, SeekOrigin ori) {
    std::int64_t base = 0;
    if (ori == SeekOrigin::Current) base = static_cast<std::int64_t>(m_Position);
    if (ori == SeekOrigin::End) base = static_cast<std::int64_t>(m_Length);
    const std::int64_t target = base + offset;
    if (target < 0) {
        OVLogManager::Instance().LogError("OVBinaryFomatter.Seek: position {0} is before the start of the stream",
                                          target);
        // A refused seek leaves the cursor where it was and returns that unchanged position.
        return static_cast<std::int64_t>(m_Position);
    }
    m_Position = static_cast<std::size_t>(target);
    return target;
}

// Keeps the buffer and its old bytes for reuse; only the length and cursor are reset. The
// byte-order flag is left as it is.
void OVBinaryFomatter::Clear() {
    m_Length = 0;
    m_Position = 0;
}

// ---------------------------------------------------------------- raw access

void OVBinaryFomatter::WriteRaw(const void* data, std::size_t size) {
    // Returning early means a zero-size write past the end neither fills the gap nor extends the
    // length, and a null data pointer with size 0 is harmless.
    if (size == 0) return;
    const std::size_t end = m_Position + size;
    // The vector's size acts as capacity, apart from m_Length. At least doubling it keeps repeated
    // small writes cheap: a full 8-byte buffer that takes one more byte grows to 16, while
    // m_Length becomes 9.
    if (end > m_Stream.size()) m_Stream.resize(std::max(end, m_Stream.size() * 2));
    // A position moved past the end leaves a gap of zeros, as a memory stream does.
    if (m_Position > m_Length)
        std::fill(m_Stream.begin() + static_cast<std::ptrdiff_t>(m_Length),
                  m_Stream.begin() + static_cast<std::ptrdiff_t>(m_Position), 0);
    std::memcpy(m_Stream.data() + m_Position, data, size);
    m_Position = end;
    // Overwriting in the middle must not shorten the stream: with length 10, writing 4 bytes at 2
    // leaves the cursor at 6 and the length at 10.
    m_Length = std::max(m_Length, end);
}

void OVBinaryFomatter::RequireAvailable(std::size_t size) const {
    // The first test keeps the unsigned subtraction from wrapping when the cursor is past the end.
    // Comparing the remainder with size also avoids an overflow that adding size to the cursor
    // could cause.
    if (m_Position > m_Length || m_Length - m_Position < size) {
        throw OVBinaryFomatterError("Unable to read beyond the end of the stream.");
    }
}

void OVBinaryFomatter::ReadRaw(void* out, std::size_t size) {
    // Checking before the copy means a short read throws with both the output and the cursor
    // untouched. Values made of several reads do not rewind the parts already read.
    RequireAvailable(size);
    if (size) std::memcpy(out, m_Stream.data() + m_Position, size);
    m_Position += size;
}

// Takes bytes in little-endian order and reverses them if m_BigEndian is set: 0x0102 arrives as 02
// 01 and is written as 01 02. The size must not exceed the 8 bytes of tmp. The flag is not stored
// in the stream, so writer and reader must agree on it.
void OVBinaryFomatter::PackBytesWithEndian(const std::uint8_t* littleEndian, std::size_t size) {
    std::uint8_t tmp[8];
    for (std::size_t i = 0; i < size; ++i) tmp[i] = m_BigEndian ? littleEndian[size - 1 - i] : littleEndian[i];
    WriteRaw(tmp, size);
}

void OVBinaryFomatter::UnpackBytesWithEndian(std::uint8_t* out, std::size_t size) {
    std::uint8_t tmp[8];
    ReadRaw(tmp, size);
    // Undoes the reversal done when packing, so out is little-endian whichever order the stream
    // uses.
    for (std::size_t i = 0; i < size; ++i) out[m_BigEndian ? size - 1 - i : i] = tmp[i];
}

template <class T>
void OVBinaryFomatter::PackNumber(T v) {
    // memcpy yields the bytes in host order, and PackBytesWithEndian expects them little-endian,
    // so the two must be the same.
    static_assert(std::endian::native == std::endian::little, "the number layout assumes a little-endian host");
    std::uint8_t bytes[sizeof(T)];
    // Copying the bytes rather than converting keeps the exact bit pattern, so float and double
    // take the same path as integers.
    std::memcpy(bytes, &v, sizeof(T));
    PackBytesWithEndian(bytes, sizeof(T));
}

template <class T>
T OVBinaryFomatter::UnpackNumber() {
    std::uint8_t bytes[sizeof(T)];
    UnpackBytesWithEndian(bytes, sizeof(T));
    T v;
    std::memcpy(&v, bytes, sizeof(T));
    return v;
}

bool OVBinaryFomatter::PackCount(std::size_t count) {
    // A larger count would be cut off by the cast to 16 bits and the reader would lose its place.
    // On false nothing has been written, and the caller must stop before writing elements.
    if (count > MaxCount) {
        LogRefused("sequence too long for its 16-bit count", count);
        return false;
    }
    PackNumber(static_cast<std::uint16_t>(count));
    return true;
}

// Only logs; each caller must still return false itself.
void OVBinaryFomatter::LogRefused(const char* what, std::size_t size) {
    OVLogManager::Instance().LogError("OVBinaryFomatter: {0} ({1} elements), nothing written", what,
                                      static_cast<std::uint64_t>(size));
}

void OVBinaryFomatter::ThrowRepeatedKey() {
    throw OVBinaryFomatterError("An item with the same key has already been added.");
}

// ---------------------------------------------------------------- numbers

void OVBinaryFomatter::Pack(std::uint8_t v) { WriteRaw(&v, 1); }
void OVBinaryFomatter::Pack(std::int8_t v) { WriteRaw(&v, 1); }
// Written as exactly 0 or 1, while UnpackBoolean takes any non-zero byte as true.
void OVBinaryFomatter::Pack(bool v) {
    const std::uint8_t b = v ? 1 : 0;
    WriteRaw(&b, 1);
}
void OVBinaryFomatter::Pack(std::int16_t v) { PackNumber(v); }
void OVBinaryFomatter::Pack(std::uint16_t v) { PackNumber(v); }
void OVBinaryFomatter::Pack(std::int32_t v) { PackNumber(v); }
void OVBinaryFomatter::Pack(std::uint32_t v) { PackNumber(v); }
void OVBinaryFomatter::Pack(std::int64_t v) { PackNumber(v); }
void OVBinaryFomatter::Pack(std::uint64_t v) { PackNumber(v); }
void OVBinaryFomatter::Pack(float v) { PackNumber(v); }
void OVBinaryFomatter::Pack(double v) { PackNumber(v); }

std::uint8_t OVBinaryFomatter::UnpackByte() {
    std::uint8_t v;
    ReadRaw(&v, 1);
    return v;
}
std::int8_t OVBinaryFomatter::UnpackSByte() { return static_cast<std::int8_t>(UnpackByte()); }
bool OVBinaryFomatter::UnpackBoolean() { return UnpackByte() != 0; }
std::int16_t OVBinaryFomatter::UnpackInt16() { return UnpackNumber<std::int16_t>(); }
std::uint16_t OVBinaryFomatter::UnpackUInt16() { return UnpackNumber<std::uint16_t>(); }
std::int32_t OVBinaryFomatter::UnpackInt32() { return UnpackNumber<std::int32_t>(); }
std::uint32_t OVBinaryFomatter::UnpackUInt32() { return UnpackNumber<std::uint32_t>(); }
std::int64_t OVBinaryFomatter::UnpackInt64() { return UnpackNumber<std::int64_t>(); }
std::uint64_t OVBinaryFomatter::UnpackUInt64() { return UnpackNumber<std::uint64_t>(); }
float OVBinaryFomatter::UnpackFloat() { return UnpackNumber<float>(); }
double OVBinaryFomatter::UnpackDouble() { return UnpackNumber<double>(); }

// ---------------------------------------------------------------- characters

bool OVBinaryFomatter::EncodeChar(char16_t c, std::string& out) {
    // Works on one UTF-16 unit at a time, so every surrogate is refused, even one that belongs to
    // a pair. Characters above U+FFFF therefore cannot be packed.
    if (c >= 0xD800 && c <= 0xDFFF) return false;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // Two bytes carry 5 + 6 bits: U+00E9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Three bytes carry 4 + 6 + 6 bits: U+20AC becomes E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return true;
}

// Goes through the fixed-count overload, so no count precedes the character; UnpackChar reads it
// back.
bool OVBinaryFomatter::Pack(char16_t v) { return Pack(std::span<const char16_t>(&v, 1), 1); }

bool OVBinaryFomatter::Pack(std::span<const char16_t> chars) {
    if (chars.size() > MaxCount) {
        LogRefused("character array too long for its 16-bit count", chars.size());
        return false;
    }
    // Everything is encoded into a side buffer first, so a surrogate found late in the array still
    // leaves the stream unchanged.
    std::string utf8;
    for (char16_t c : chars) {
        if (!EncodeChar(c, utf8)) {
            OVLogManager::Instance().LogError(
                "OVBinaryFomatter: unpaired surrogate {0} cannot be encoded, nothing written", static_cast<int>(c));
            return false;
        }
    }
    // The count is in characters, not UTF-8 bytes: 'A' followed by U+00E9 stores 2 and then the
    // three bytes 41 C3 A9.
    PackNumber(static_cast<std::uint16_t>(chars.size()));
    WriteRaw(utf8.data(), utf8.size());
    return true;
}

// Writes no count, so the reader must pass the same number to UnpackChars(int). Unlike PackFixed,
// it refuses a count beyond the array instead of padding with zeros. A count of 0 succeeds and
// writes nothing.
bool OVBinaryFomatter::Pack(std::span<const char16_t> chars, int count) {
    if (count < 0 || static_cast<std::size_t>(count) > chars.size()) {
        LogRefused("character array packed with a count beyond its length", static_cast<std::size_t>(count));
        return false;
    }
    std::string utf8;
    for (int i = 0; i < count; ++i) {
        const char16_t c = chars[static_cast<std::size_t>(i)];
        if (!EncodeChar(c, utf8)) {
            OVLogManager::Instance().LogError(
                "OVBinaryFomatter: unpaired surrogate {0} cannot be encoded, nothing written", static_cast<int>(c));
            return false;
        }
    }
    WriteRaw(utf8.data(), utf8.size());
    return true;
}

char16_t OVBinaryFomatter::UnpackChar() {
    const std::uint8_t b0 = UnpackByte();
    if (b0 < 0x80) return b0;
    int extra = 0;
    std::uint32_t cp = 0;
    // The lead byte's high bits tell how many continuation bytes follow, and its low bits start
    // the value. For E2 82 AC, cp goes from 2 to 0x82 to 0x20AC.
    if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
    } else {
        // A lone continuation byte, or a character outside the 16-bit range.
        throw OVBinaryFomatterError("Invalid UTF-8 character in the stream.");
    }
    for (int i = 0; i < extra; ++i) {
        const std::uint8_t b = UnpackByte();
        if ((b & 0xC0) != 0x80) throw OVBinaryFomatterError("Invalid UTF-8 character in the stream.");
        cp = (cp << 6) | (b & 0x3F);
    }
    // A value that would fit a shorter form is rejected, such as C0 80 for 0, so each character
    // has a single accepted encoding. Surrogates are rejected to match EncodeChar.
    const bool overlong = (extra == 1 && cp < 0x80) || (extra == 2 && cp < 0x800);
    if (overlong || (cp >= 0xD800 && cp <= 0xDFFF))
        throw OVBinaryFomatterError("Invalid UTF-8 character in the stream.");
    return static_cast<char16_t>(cp);
}

std::u16string OVBinaryFomatter::UnpackChars() { return UnpackChars(UnpackUInt16()); }

// The count is in characters, so the bytes consumed vary from one to three for each. A negative
// count gives an empty string.
std::u16string OVBinaryFomatter::UnpackChars(int count) {
    std::u16string out;
    for (int i = 0; i < count; ++i) out += UnpackChar();
    return out;
}

// ---------------------------------------------------------------- strings

bool OVBinaryFomatter::Pack(std::string_view v) {
    // The count is the length in bytes. They are stored as they stand, so embedded zeros survive
    // and no terminator is written.
    if (!PackCount(v.size())) return false;
    WriteRaw(v.data(), v.size());
    return true;
}

// The size limit applies to the encoded text, which is about a third longer: 300 raw bytes count
// as 400.
bool OVBinaryFomatter::PackBase64(std::string_view v) { return Pack(EncodeBase64(v)); }

bool OVBinaryFomatter::PackBase64(std::span<const std::string> list) {
    if (list.size() > MaxCount) {
        LogRefused("string list too long for its 16-bit count", list.size());
        return false;
    }
    std::vector<std::string> encoded;
    encoded.reserve(list.size());
    for (const auto& s : list) {
        encoded.push_back(EncodeBase64(s));
        // Measured after encoding, since that is the length the 16-bit count will hold. Nothing
        // reaches the stream until the whole list has passed.
        if (encoded.back().size() > MaxCount) {
            LogRefused("string too long for its 16-bit count", encoded.back().size());
            return false;
        }
    }
    return Pack(std::span<const std::string>(encoded));
}

std::string OVBinaryFomatter::UnpackString() {
    const std::size_t n = UnpackUInt16();
    // The string is sized before the bytes are known to exist, but a 16-bit count limits that to
    // 65535 bytes. If too few remain, ReadRaw throws with the count already consumed.
    std::string out(n, '\0');
    ReadRaw(out.data(), n);
    return out;
}

std::string OVBinaryFomatter::UnpackBase64String() {
    const std::string text = UnpackString();
    std::string out;
    // The whole string has been read by now, so a decoding failure leaves the cursor after it.
    if (!DecodeBase64(text, out)) throw OVBinaryFomatterError("The input is not a valid Base-64 string.");
    return out;
}

// Does no Base64 decoding: a list written by PackBase64 comes back with its entries still encoded.
std::vector<std::string> OVBinaryFomatter::UnpackListString() {
    const int n = UnpackUInt16();
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back(UnpackString());
    return out;
}

bool OVBinaryFomatter::Pack(std::span<const std::string> values) {
    if (values.size() > MaxCount) {
        LogRefused("string list too long for its 16-bit count", values.size());
        return false;
    }
    // Check every element first, so that a refusal writes nothing at all.
    for (const auto& s : values) {
        if (s.size() > MaxCount) {
            LogRefused("string too long for its 16-bit count", s.size());
            return false;
        }
    }
    PackNumber(static_cast<std::uint16_t>(values.size()));
    // The result can be ignored because every length was checked above.
    for (const auto& s : values) Pack(std::string_view(s));
    return true;
}

// ---------------------------------------------------------------- sequences

template <class T>
bool OVBinaryFomatter::PackSequence(std::span<const T> values) {
    // The count goes first. Once it is accepted no number can be refused, so this one check is
    // enough to avoid a half-written sequence.
    if (!PackCount(values.size())) return false;
    // Single bytes have no byte order, so they are copied in one block.
    if constexpr (sizeof(T) == 1) {
        WriteRaw(values.data(), values.size());
    } else {
        for (const T& v : values) PackNumber(v);
    }
    return true;
}

// Writes exactly count elements with no count in front, cutting or zero-filling as needed: {1, 2,
// 3} with count 5 gives 1, 2, 3, 0, 0, and with count 2 gives 1, 2. The reader has to know the
// count by itself.
template <class T>
void OVBinaryFomatter::PackFixed(std::span<const T> values, int count) {
    if (count <= 0) return;
    const std::size_t n = static_cast<std::size_t>(count);
    const std::size_t have = std::min(values.size(), n);
    if constexpr (sizeof(T) == 1) {
        WriteRaw(values.data(), have);
        if (n > have) {
            const std::vector<T> zeros(n - have, T{});
            WriteRaw(zeros.data(), zeros.size());
        }
    } else {
        for (std::size_t i = 0; i < have; ++i) PackNumber(values[i]);
        for (std::size_t i = have; i < n; ++i) PackNumber(T{});
    }
}

// Reads count numbers in the current byte order; zero or less gives an empty result. If 10 bytes
// remain and count is 65535, a 32-bit read yields two elements and throws on the third, with the
// first two already consumed.
template <class T>
std::vector<T> OVBinaryFomatter::UnpackSequence(int count) {
    std::vector<T> out;
    if (count <= 0) return out;
    // Grow as elements arrive, so that a bogus count cannot reserve much.
    for (int i = 0; i < count; ++i) out.push_back(UnpackNumber<T>());
    return out;
}

// In the overloads below, those without a count store a 16-bit one and can refuse, while those
// taking a count store none and cannot fail that way. Each form must be read by the matching
// Unpack form.
bool OVBinaryFomatter::Pack(std::span<const std::uint8_t> bytes) { return PackSequence(bytes); }
bool OVBinaryFomatter::Pack(std::span<const std::int8_t> bytes) { return PackSequence(bytes); }
void OVBinaryFomatter::Pack(std::span<const std::uint8_t> bytes, int count) { PackFixed(bytes, count); }
void OVBinaryFomatter::Pack(std::span<const std::int8_t> bytes, int count) { PackFixed(bytes, count); }
bool OVBinaryFomatter::Pack(std::span<const std::int16_t> values) { return PackSequence(values); }
bool OVBinaryFomatter::Pack(std::span<const std::uint16_t> values) { return PackSequence(values); }
bool OVBinaryFomatter::Pack(std::span<const std::int32_t> values) { return PackSequence(values); }
bool OVBinaryFomatter::Pack(std::span<const std::uint32_t> values) { return PackSequence(values); }
bool OVBinaryFomatter::Pack(std::span<const std::int64_t> values) { return PackSequence(values); }
bool OVBinaryFomatter::Pack(std::span<const std::uint64_t> values) { return PackSequence(values); }
bool OVBinaryFomatter::Pack(std::span<const float> values) { return PackSequence(values); }
void OVBinaryFomatter::Pack(std::span<const std::int16_t> values, int count) { PackFixed(values, count); }
void OVBinaryFomatter::Pack(std::span<const std::uint16_t> values, int count) { PackFixed(values, count); }
void OVBinaryFomatter::Pack(std::span<const std::int32_t> values, int count) { PackFixed(values, count); }
void OVBinaryFomatter::Pack(std::span<const std::uint32_t> values, int count) { PackFixed(values, count); }
void OVBinaryFomatter::Pack(std::span<const std::int64_t> values, int count) { PackFixed(values, count); }
void OVBinaryFomatter::Pack(std::span<const std::uint64_t> values, int count) { PackFixed(values, count); }

std::vector<std::uint8_t> OVBinaryFomatter::UnpackBytes() { return UnpackBytes(UnpackUInt16()); }
// The count may come from the stream itself: it is checked against the bytes left before the
// array is made, so a bogus count allocates nothing.
std::vector<std::uint8_t> OVBinaryFomatter::UnpackBytes(int count) {
    // A negative count is treated as 0 and gives an empty array, though the check below still
    // throws if the cursor is past the end.
    const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
    RequireAvailable(n);
    std::vector<std::uint8_t> out(n);
    ReadRaw(out.data(), out.size());
    return out;
}
std::vector<std::int8_t> OVBinaryFomatter::UnpackSBytes() { return UnpackSBytes(UnpackUInt16()); }
// Follows the same steps as UnpackBytes, including the check before allocating. Bits are kept as
// they are, so FF reads as -1.
std::vector<std::int8_t> OVBinaryFomatter::UnpackSBytes(int count) {
    const std::size_t n = static_cast<std::size_t>(std::max(count, 0));
    RequireAvailable(n);
    std::vector<std::int8_t> out(n);
    ReadRaw(out.data(), out.size());
    return out;
}
// The form without arguments takes its length from the stream, and the other trusts the caller's
// count. Using the wrong one shifts every later read by two bytes or more.
std::vector<std::int16_t> OVBinaryFomatter::UnpackInt16s() { return UnpackSequence<std::int16_t>(UnpackUInt16()); }
std::vector<std::int16_t> OVBinaryFomatter::UnpackInt16s(int count) { return UnpackSequence<std::int16_t>(count); }
std::vector<std::uint16_t> OVBinaryFomatter::UnpackUInt16s() { return UnpackSequence<std::uint16_t>(UnpackUInt16()); }
std::vector<std::uint16_t> OVBinaryFomatter::UnpackUInt16s(int count) { return UnpackSequence<std::uint16_t>(count); }
std::vector<std::int32_t> OVBinaryFomatter::UnpackInt32s() { return UnpackSequence<std::int32_t>(UnpackUInt16()); }
std::vector<std::int32_t> OVBinaryFomatter::UnpackInt32s(int count) { return UnpackSequence<std::int32_t>(count); }
std::vector<std::uint32_t> OVBinaryFomatter::UnpackUInt32s() { return UnpackSequence<std::uint32_t>(UnpackUInt16()); }
std::vector<std::uint32_t> OVBinaryFomatter::UnpackUInt32s(int count) { return UnpackSequence<std::uint32_t>(count); }
std::vector<std::int64_t> OVBinaryFomatter::UnpackInt64s() { return UnpackSequence<std::int64_t>(UnpackUInt16()); }
std::vector<std::int64_t> OVBinaryFomatter::UnpackInt64s(int count) { return UnpackSequence<std::int64_t>(count); }
std::vector<std::uint64_t> OVBinaryFomatter::UnpackUInt64s() { return UnpackSequence<std::uint64_t>(UnpackUInt16()); }
std::vector<std::uint64_t> OVBinaryFomatter::UnpackUInt64s(int count) { return UnpackSequence<std::uint64_t>(count); }
std::vector<float> OVBinaryFomatter::UnpackListFloat() { return UnpackSequence<float>(UnpackUInt16()); }

// ---------------------------------------------------------------- dictionaries

bool OVBinaryFomatter::Pack(const OVDictionary<std::int32_t, std::int32_t>& dict) {
    // Pairs follow as key then value, in the dictionary's own iteration order. Keys are not
    // checked for repeats here, yet the reader throws on one.
    if (!PackCount(dict.size())) return false;
    for (const auto& [k, v] : dict) {
        PackNumber(k);
        PackNumber(v);
    }
    return true;
}

bool OVBinaryFomatter::Pack(const OVDictionary<std::string, std::string>& dict) {
    if (dict.size() > MaxCount) {
        LogRefused("dictionary too long for its 16-bit count", dict.size());
        return false;
    }
    // All keys and values are checked before the count is written, because a refusal halfway would
    // leave a count with too few pairs behind it.
    for (const auto& [k, v] : dict) {
        if (k.size() > MaxCount || v.size() > MaxCount) {
            LogRefused("string too long for its 16-bit count", std::max(k.size(), v.size()));
            return false;
        }
    }
    PackNumber(static_cast<std::uint16_t>(dict.size()));
    for (const auto& [k, v] : dict) {
        Pack(std::string_view(k));
        Pack(std::string_view(v));
    }
    return true;
}

OVDictionary<std::int32_t, std::int32_t> OVBinaryFomatter::UnpackDictionInt32Int32() {
    const int n = UnpackUInt16();
    OVDictionary<std::int32_t, std::int32_t> out;
    std::unordered_set<std::int32_t> seen;
    for (int i = 0; i < n; ++i) {
        // Key and value are read in separate statements because the order in which function
        // arguments are evaluated is not fixed, and a swap would exchange them.
        const std::int32_t k = UnpackInt32();
        const std::int32_t v = UnpackInt32();
        // The result is filled with emplace_back, which does not look for an equal key, so the set
        // does that job. On a repeat the pairs read so far are dropped and the cursor stays after
        // the repeated pair.
        if (!seen.insert(k).second) ThrowRepeatedKey();
        out.emplace_back(k, v);
    }
    return out;
}

OVDictionary<std::string, std::string> OVBinaryFomatter::UnpackDictionStringString() {
    const int n = UnpackUInt16();
    OVDictionary<std::string, std::string> out;
    std::unordered_set<std::string> seen;
    for (int i = 0; i < n; ++i) {
        std::string k = UnpackString();
        std::string v = UnpackString();
        // The set takes its own copy of the key, and this must come before the next line moves k
        // away.
        if (!seen.insert(k).second) ThrowRepeatedKey();
        out.emplace_back(std::move(k), std::move(v));
    }
    return out;
}
