#pragma once
// A compact binary writer and reader over one growable in-memory stream.
//
// Fixed-width numbers are written in the selected byte order (little-endian
// unless SetBigEndian(true)); strings, arrays, lists and dictionaries are
// preceded by an unsigned 16-bit count in the same byte order. Writing and
// reading share one position: writing before the end overwrites, writing at
// the end appends.
//
// A sequence longer than a 16-bit count can carry is refused (an error is
// logged, nothing is written, the call answers false): writing the count
// modulo 65,536 would make a stream that reads back as different data.
// Readers throw OVBinaryFomatterError when the stream ends early or holds
// malformed data; the reading position is then unspecified. A count larger
// than the bytes left fails before anything is allocated for it.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "network/OVBinaryFomatterError.h"
#include "network/OVIBinaryStream.h"

// Dictionaries keep their entries in insertion order, which is the order they
// are written in and read back in.
template <class K, class V>
using OVDictionary = std::vector<std::pair<K, V>>;

template <class T>
concept OVBinaryStreamType = std::derived_from<T, OVIBinaryStream> && std::default_initializable<T>;

class OVBinaryFomatter {
public:
    enum class SeekOrigin { Begin, Current, End };

    static constexpr std::size_t MaxCount = 65535;

    OVBinaryFomatter();
    // Copies the bytes and stands at position 0, ready for reading.
    explicit OVBinaryFomatter(std::span<const std::uint8_t> byteMem);
    virtual ~OVBinaryFomatter() = default;
    OVBinaryFomatter(const OVBinaryFomatter&) = default;
    OVBinaryFomatter& operator=(const OVBinaryFomatter&) = default;

    // The stream's storage; it may be longer than Length().
    const std::vector<std::uint8_t>& Buffer() const { return m_Stream; }
    virtual std::int64_t Length() const { return static_cast<std::int64_t>(m_Length); }
    virtual std::vector<std::uint8_t> ToArray();
    virtual void SetBigEndian(bool bBig) { m_BigEndian = bBig; }
    bool IsBigEndian() const { return m_BigEndian; }
    std::int64_t Position() const { return static_cast<std::int64_t>(m_Position); }
    // Moves the position; a target before the start is refused (logged, the
    // position stays). Answers the new position.
    std::int64_t Seek(std::int64_t offset, SeekOrigin ori);
    // Empties the stream.
    void Clear();

    // ---- numbers and single values
    void Pack(std::uint8_t v);
    void Pack(std::int8_t v);
    void Pack(bool v);
    // A UTF-16 code unit, written as UTF-8; an unpaired surrogate cannot be
    // encoded: the call logs, writes nothing and answers false.
    bool Pack(char16_t v);
    void Pack(std::int16_t v);
    void Pack(std::uint16_t v);
    void Pack(std::int32_t v);
    void Pack(std::uint32_t v);
    virtual void Pack(std::int64_t v);
    void Pack(std::uint64_t v);
    void Pack(float v);
    void Pack(double v);
    // A plain char would silently pick an integer width.
    void Pack(char) = delete;

    // ---- strings (UTF-8 bytes, counted in bytes)
    bool Pack(std::string_view v);
    bool Pack(const std::string& v) { return Pack(std::string_view(v)); }
    bool Pack(const char* v) { return Pack(std::string_view(v ? v : "")); }
    bool PackBase64(std::string_view v);
    bool PackBase64(std::span<const std::string> list);

    // ---- character arrays
    bool Pack(std::span<const char16_t> chars);
    bool Pack(std::span<const char16_t> chars, int count);

    // ---- byte arrays and lists
    bool Pack(std::span<const std::uint8_t> bytes);
    bool Pack(std::span<const std::int8_t> bytes);
    void Pack(std::span<const std::uint8_t> bytes, int count);
    void Pack(std::span<const std::int8_t> bytes, int count);

    // ---- integer arrays and lists, float lists, string lists
    bool Pack(std::span<const std::int16_t> values);
    bool Pack(std::span<const std::uint16_t> values);
    bool Pack(std::span<const std::int32_t> values);
    bool Pack(std::span<const std::uint32_t> values);
    bool Pack(std::span<const std::int64_t> values);
    bool Pack(std::span<const std::uint64_t> values);
    bool Pack(std::span<const float> values);
    bool Pack(std::span<const std::string> values);
    void Pack(std::span<const std::int16_t> values, int count);
    void Pack(std::span<const std::uint16_t> values, int count);
    void Pack(std::span<const std::int32_t> values, int count);
    void Pack(std::span<const std::uint32_t> values, int count);
    void Pack(std::span<const std::int64_t> values, int count);
    void Pack(std::span<const std::uint64_t> values, int count);
    // Overloads for vectors, so that a vector picks its element type's form.
    template <class T>
    requires(!OVBinaryStreamType<T>) bool Pack(const std::vector<T>& values) {
        return Pack(std::span<const T>(values));
    }
    template <class T>
    requires(!OVBinaryStreamType<T>) auto Pack(const std::vector<T>& values, int count) {
        return Pack(std::span<const T>(values), count);
    }

    // ---- dictionaries
    bool Pack(const OVDictionary<std::int32_t, std::int32_t>& dict);
    bool Pack(const OVDictionary<std::string, std::string>& dict);

    // ---- stream objects
    void Pack(const OVIBinaryStream& data) { data.Pack(*this); }
    template <OVBinaryStreamType T>
    bool Pack(const std::vector<T>& items) {
        if (!PackCount(items.size())) return false;
        for (const T& item : items) item.Pack(*this);
        return true;
    }
    // The first `count` elements, with no count in front; a count beyond the
    // array's length is refused (logged, nothing written).
    template <OVBinaryStreamType T>
    bool Pack(const std::vector<T>& items, int count) {
        if (count < 0 || static_cast<std::size_t>(count) > items.size()) {
            LogRefused("array of stream objects packed with a count beyond its length",
                       static_cast<std::size_t>(count));
            return false;
        }
        for (int i = 0; i < count; ++i) items[static_cast<std::size_t>(i)].Pack(*this);
        return true;
    }
    template <OVBinaryStreamType K, OVBinaryStreamType V>
    bool Pack(const OVDictionary<K, V>& dict) {
        if (!PackCount(dict.size())) return false;
        for (const auto& [k, v] : dict) {
            k.Pack(*this);
            v.Pack(*this);
        }
        return true;
    }
    template <OVBinaryStreamType V>
    bool Pack(const OVDictionary<std::int32_t, V>& dict) {
        if (!PackCount(dict.size())) return false;
        for (const auto& [k, v] : dict) {
            Pack(k);
            v.Pack(*this);
        }
        return true;
    }

    // ---- readers
    std::uint8_t UnpackByte();
    std::int8_t UnpackSByte();
    bool UnpackBoolean();
    char16_t UnpackChar();
    std::int16_t UnpackInt16();
    std::uint16_t UnpackUInt16();
    std::int32_t UnpackInt32();
    std::uint32_t UnpackUInt32();
    virtual std::int64_t UnpackInt64();
    std::uint64_t UnpackUInt64();
    float UnpackFloat();
    double UnpackDouble();

    std::u16string UnpackChars();
    std::u16string UnpackChars(int count);
    std::string UnpackString();
    std::string UnpackBase64String();
    std::vector<std::uint8_t> UnpackBytes();
    std::vector<std::uint8_t> UnpackBytes(int count);
    std::vector<std::int8_t> UnpackSBytes();
    std::vector<std::int8_t> UnpackSBytes(int count);
    std::vector<std::int16_t> UnpackInt16s();
    std::vector<std::int16_t> UnpackInt16s(int count);
    std::vector<std::uint16_t> UnpackUInt16s();
    std::vector<std::uint16_t> UnpackUInt16s(int count);
    std::vector<std::int32_t> UnpackInt32s();
    std::vector<std::int32_t> UnpackInt32s(int count);
    std::vector<std::uint32_t> UnpackUInt32s();
    std::vector<std::uint32_t> UnpackUInt32s(int count);
    std::vector<std::int64_t> UnpackInt64s();
    std::vector<std::int64_t> UnpackInt64s(int count);
    std::vector<std::uint64_t> UnpackUInt64s();
    std::vector<std::uint64_t> UnpackUInt64s(int count);

    std::vector<std::uint8_t> UnpackListByte() { return UnpackBytes(); }
    std::vector<std::int16_t> UnpackListInt16() { return UnpackInt16s(); }
    std::vector<std::uint16_t> UnpackListUInt16() { return UnpackUInt16s(); }
    std::vector<std::int32_t> UnpackListInt32() { return UnpackInt32s(); }
    std::vector<std::uint32_t> UnpackListUInt32() { return UnpackUInt32s(); }
    std::vector<std::uint64_t> UnpackListUInt64() { return UnpackUInt64s(); }
    std::vector<float> UnpackListFloat();
    std::vector<std::string> UnpackListString();

    // A repeated key fails the read.
    OVDictionary<std::int32_t, std::int32_t> UnpackDictionInt32Int32();
    OVDictionary<std::string, std::string> UnpackDictionStringString();

    template <OVBinaryStreamType T>
    void Unpack(T& data) {
        data.Unpack(*this);
    }
    template <OVBinaryStreamType T>
    T UnpackData() {
        T data{};
        data.Unpack(*this);
        return data;
    }
    template <OVBinaryStreamType T>
    std::vector<T> UnpackArray() {
        return UnpackArray<T>(UnpackUInt16());
    }
    template <OVBinaryStreamType T>
    std::vector<T> UnpackArray(int count) {
        std::vector<T> out;
        for (int i = 0; i < count; ++i) out.push_back(UnpackData<T>());
        return out;
    }
    template <OVBinaryStreamType T>
    std::vector<T> UnpackList() {
        return UnpackArray<T>();
    }
    // Keys that are stream objects are never taken as repeated: each one read
    // is a new object.
    template <OVBinaryStreamType K, OVBinaryStreamType V>
    OVDictionary<K, V> UnpackDiction() {
        const int count = UnpackUInt16();
        OVDictionary<K, V> out;
        for (int i = 0; i < count; ++i) {
            K k = UnpackData<K>();
            V v = UnpackData<V>();
            out.emplace_back(std::move(k), std::move(v));
        }
        return out;
    }
    template <OVBinaryStreamType V>
    OVDictionary<std::int32_t, V> UnpackDictionInt32() {
        const int count = UnpackUInt16();
        OVDictionary<std::int32_t, V> out;
        for (int i = 0; i < count; ++i) {
            const std::int32_t k = UnpackInt32();
            for (const auto& entry : out) {
                if (entry.first == k) ThrowRepeatedKey();
            }
            out.emplace_back(k, UnpackData<V>());
        }
        return out;
    }

protected:
    // Writes the raw bytes at the position (no count, no byte order).
    void WriteRaw(const void* data, std::size_t size);
    // Writes a number's little-endian bytes in the stream's byte order.
    void PackBytesWithEndian(const std::uint8_t* littleEndian, std::size_t size);
    // Reads `size` bytes and leaves them in little-endian order in `out`.
    void UnpackBytesWithEndian(std::uint8_t* out, std::size_t size);
    void ReadRaw(void* out, std::size_t size);
    // Throws the end-of-stream error unless `size` bytes are left to read.
    void RequireAvailable(std::size_t size) const;
    // Writes a 16-bit count, or logs and answers false when it does not fit.
    bool PackCount(std::size_t count);
    static void LogRefused(const char* what, std::size_t size);
    [[noreturn]] static void ThrowRepeatedKey();

    std::vector<std::uint8_t> m_Stream;
    std::size_t m_Length = 0;
    std::size_t m_Position = 0;
    bool m_BigEndian = false;

private:
    template <class T>
    void PackNumber(T v);
    template <class T>
    T UnpackNumber();
    template <class T>
    bool PackSequence(std::span<const T> values);
    template <class T>
    void PackFixed(std::span<const T> values, int count);
    template <class T>
    std::vector<T> UnpackSequence(int count);
    bool EncodeChar(char16_t c, std::string& out);
};
