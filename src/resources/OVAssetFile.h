#pragma once
// A read-only data file for the scripts, shaped like a small subset of Lua's file handles. The
// whole file is read into memory when it is opened; reads, lines and seeks are then served from
// memory. In text mode the bytes are decoded as a stream reader does (UTF-8 unless a byte-order
// mark says otherwise) and handed back as UTF-8; in binary mode ("b" in the mode) bytes come back
// as they are. Reads on a closed file give nothing and seeks -1; nothing throws.
//
// Objects are owned by OVAssetFileManager (and, once handed to the scripts, by the handle table,
// which keeps the handle number for the rest of the process). Main thread only.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class OVAssetFile : public std::enable_shared_from_this<OVAssetFile> {
public:
    using Bytes = std::string;

    // The text "*n" reads give: numbers are not parsed.
    static constexpr const char* kNumberModeText = "sorry dear, this mode do not implement!";

    OVAssetFile() = default;
    OVAssetFile(const OVAssetFile&) = delete;
    OVAssetFile& operator=(const OVAssetFile&) = delete;

    // Loads the whole file (the name is used unchanged as a path). False for an empty name
    // (logged), a missing file or a file of zero bytes.
    bool Open(const std::string& file, const std::string& mode);

    // "*a" (or empty): the rest; "*l": one line; "*n": the fixed notice text; other modes: none.
    std::optional<Bytes> Read(const std::string& mode);
    // Exactly count bytes from the current position; none when count is negative, the file is
    // closed, or fewer bytes were left (the position then stays at the end).
    std::optional<Bytes> Read(std::int32_t count);
    // Text mode: the next line without its line end. Binary mode: the bytes up to and including
    // the next line feed, or to the end. None at the end or when closed.
    std::optional<Bytes> ReadLine();
    // "set", "cur" or "end" plus offset; the new position, or -1 (closed, unknown mode, or a
    // position before the start or past the 32-bit range, which leaves the position unchanged).
    std::int32_t Seek(const std::string& mode, std::int32_t offset);
    // Drops the contents and the readers and leaves the manager's list.
    void Close();

    void SetVBuf() {}
    void Flush() {}
    void Write() {}

    const std::string& FileName() const { return m_FileName; }
    bool IsOpen() const { return m_MS.has_value(); }
    bool IsBinary() const { return m_BR; }
    // The handle number given to the scripts, allocated on the first call and then kept.
    std::intptr_t GetLuaIntPtr();

private:
    // The in-memory stream: the whole file and the read position (which may pass the end).
    struct MemoryStream {
        std::vector<std::uint8_t> data;
        std::int64_t position = 0;
        std::int64_t Remaining() const {
            const auto size = static_cast<std::int64_t>(data.size());
            return position < size ? size - position : 0;
        }
    };
    // What the text reader learned from the byte-order mark: its bytes and the unit size.
    struct TextReader {
        std::string bom;    // put in front of every decoded slice
        std::int64_t skip = 0;  // bytes of the mark at the start of the file
        int unit = 1;
        bool bigEndian = false;
    };

    std::string DecodeFrom(std::int64_t begin, std::int64_t end) const;
    std::uint32_t UnitAt(std::int64_t pos) const;
    std::optional<Bytes> ReadTextLine();
    std::optional<Bytes> ReadBinaryLine();

    std::string m_FileName;
    std::optional<MemoryStream> m_MS;
    std::optional<TextReader> m_SR;
    bool m_BR = false;
    std::int32_t m_luaHandle = 0;
};
