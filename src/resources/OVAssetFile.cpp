#include "resources/OVAssetFile.h"

#include <algorithm>
#include <limits>

#include "core/OVLogManager.h"
#include "engine/text/TextUtil.h"
#include "resources/OVArchiveManager.h"
#include "resources/OVAssetFileManager.h"
#include "script/OVLuaHandleTable.h"

namespace {

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

}  // namespace

bool OVAssetFile::Open(const std::string& file, const std::string& mode) {
    m_FileName = file;
    if (file.empty()) {
        OVLogManager::Instance().LogError("OVAssetFile:Open file failed! File Name is null or empty");
        return false;
    }
    std::optional<OVArchiveManager::Bytes> bytes = OVArchiveManager::LoadFile(file);
    if (!bytes || bytes->empty()) return false;

    // Built from a complete value: the default constructor of a nested class with member
    // initialisers is not usable inside the enclosing class, where the optional is declared.
    m_MS = MemoryStream{std::move(*bytes), 0};
    m_SR.reset();
    m_BR = false;
    if (mode.find('b') != std::string::npos) {
        m_BR = true;
        return true;
    }

    // The byte-order mark fixes the encoding for the whole file, as a stream reader detects it
    // once. Slices are decoded with the mark put in front, so each one decodes the same way
    // (and a mark-like sequence inside the file is not mistaken for a mark).
    const auto& d = m_MS->data;
    auto at = [&d](std::size_t i) -> int { return i < d.size() ? d[i] : -1; };
    TextReader reader;
    reader.bom = "\xEF\xBB\xBF";
    std::size_t skip = 0;
    if (at(0) == 0xEF && at(1) == 0xBB && at(2) == 0xBF) {
        skip = 3;
    } else if (at(0) == 0xFF && at(1) == 0xFE && at(2) == 0x00 && at(3) == 0x00) {
        reader.bom = std::string("\xFF\xFE\x00\x00", 4);
        reader.unit = 4;
        skip = 4;
    } else if (at(0) == 0xFF && at(1) == 0xFE) {
        reader.bom = "\xFF\xFE";
        reader.unit = 2;
        skip = 2;
    } else if (at(0) == 0xFE && at(1) == 0xFF) {
        reader.bom = "\xFE\xFF";
        reader.unit = 2;
        reader.bigEndian = true;
        skip = 2;
    } else if (at(0) == 0x00 && at(1) == 0x00 && at(2) == 0xFE && at(3) == 0xFF) {
        reader.bom = std::string("\x00\x00\xFE\xFF", 4);
        reader.unit = 4;
        reader.bigEndian = true;
        skip = 4;
    }
    reader.skip = static_cast<std::int64_t>(skip);
    m_SR = std::move(reader);
    return true;
}

std::string OVAssetFile::DecodeFrom(std::int64_t begin, std::int64_t end) const {
    std::string slice = m_SR->bom;
    if (end > begin) {
        slice.append(reinterpret_cast<const char*>(m_MS->data.data()) + begin, static_cast<std::size_t>(end - begin));
    }
    return engine::TextUtil::DecodeText(std::string_view(slice));
}

std::uint32_t OVAssetFile::UnitAt(std::int64_t pos) const {
    std::uint32_t value = 0;
    const int unit = m_SR->unit;
    for (int i = 0; i < unit; ++i) {
        const int index = m_SR->bigEndian ? i : unit - 1 - i;
        value = (value << 8) | m_MS->data[static_cast<std::size_t>(pos + index)];
    }
    return value;
}

std::optional<OVAssetFile::Bytes> OVAssetFile::Read(const std::string& mode) {
    if (!m_MS) return std::nullopt;
    if (mode.empty() || StartsWith(mode, "*a")) {
        const auto size = static_cast<std::int64_t>(m_MS->data.size());
        std::int64_t pos = m_MS->position;
        if (m_SR) {
            pos = std::max(pos, m_SR->skip);
            std::string text = pos < size ? DecodeFrom(pos, size) : std::string();
            m_MS->position = std::max(pos, size);
            return text;
        }
        Bytes rest;
        if (pos < size) rest.assign(reinterpret_cast<const char*>(m_MS->data.data()) + pos, static_cast<std::size_t>(size - pos));
        m_MS->position = std::max(pos, size);
        return rest;
    }
    if (StartsWith(mode, "*l")) return ReadLine();
    if (StartsWith(mode, "*n")) return Bytes(kNumberModeText);
    return std::nullopt;
}

std::optional<OVAssetFile::Bytes> OVAssetFile::Read(std::int32_t count) {
    if (count < 0 || !m_MS) return std::nullopt;
    const std::int64_t available = m_MS->Remaining();
    if (available < count) {
        m_MS->position = std::max<std::int64_t>(m_MS->position, static_cast<std::int64_t>(m_MS->data.size()));
        return std::nullopt;
    }
    Bytes out(reinterpret_cast<const char*>(m_MS->data.data()) + m_MS->position, static_cast<std::size_t>(count));
    m_MS->position += count;
    return out;
}

std::optional<OVAssetFile::Bytes> OVAssetFile::ReadLine() {
    if (!m_MS) return std::nullopt;
    if (m_SR) return ReadTextLine();
    if (m_BR) return ReadBinaryLine();
    return std::nullopt;
}

std::optional<OVAssetFile::Bytes> OVAssetFile::ReadTextLine() {
    const auto size = static_cast<std::int64_t>(m_MS->data.size());
    // The mark is not text.
    const std::int64_t begin = std::max(m_MS->position, m_SR->skip);
    if (begin >= size) return std::nullopt;
    const int unit = m_SR->unit;
    std::int64_t pos = begin;
    while (pos + unit <= size) {
        const std::uint32_t c = UnitAt(pos);
        if (c == '\n' || c == '\r') {
            std::string line = DecodeFrom(begin, pos);
            pos += unit;
            if (c == '\r' && pos + unit <= size && UnitAt(pos) == '\n') pos += unit;
            m_MS->position = pos;
            return line;
        }
        pos += unit;
    }
    // The last line, with a truncated last unit if the file has one.
    m_MS->position = size;
    return DecodeFrom(begin, size);
}

std::optional<OVAssetFile::Bytes> OVAssetFile::ReadBinaryLine() {
    const auto size = static_cast<std::int64_t>(m_MS->data.size());
    const std::int64_t begin = m_MS->position;
    if (begin >= size) return std::nullopt;
    std::int64_t end = begin;
    while (end < size && m_MS->data[static_cast<std::size_t>(end)] != '\n') ++end;
    if (end < size) ++end;  // the line feed belongs to the line
    m_MS->position = end;
    return Bytes(reinterpret_cast<const char*>(m_MS->data.data()) + begin, static_cast<std::size_t>(end - begin));
}

std::int32_t OVAssetFile::Seek(const std::string& mode, std::int32_t offset) {
    if (!m_MS) return -1;
    std::int64_t base = 0;
    if (mode == "set") {
        base = 0;
    } else if (mode == "cur") {
        base = m_MS->position;
    } else if (mode == "end") {
        base = static_cast<std::int64_t>(m_MS->data.size());
    } else {
        OVLogManager::Instance().LogError("OVAssetFile:Seek file to unknown pos! File: {0}, Mode: {1}", m_FileName, mode);
        return -1;
    }
    const std::int64_t target = base + offset;
    // A position before the start cannot be sought to, and one past the 32-bit range cannot be
    // reported; both are refused instead of corrupting the position.
    if (target < 0 || target > std::numeric_limits<std::int32_t>::max()) return -1;
    m_MS->position = target;
    return static_cast<std::int32_t>(target);
}

void OVAssetFile::Close() {
    // The manager's list may hold the last owner.
    std::shared_ptr<OVAssetFile> keep = weak_from_this().lock();
    m_SR.reset();
    m_BR = false;
    m_MS.reset();
    OVAssetFileManager::Instance().RemoveFile(this);
}

std::intptr_t OVAssetFile::GetLuaIntPtr() {
    if (m_luaHandle == 0) {
        std::shared_ptr<OVAssetFile> self = weak_from_this().lock();
        if (self) m_luaHandle = OVLuaHandleTable::Instance().Add<OVAssetFile>(std::move(self));
    }
    return m_luaHandle;
}
