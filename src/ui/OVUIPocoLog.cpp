/*
 * Closes the current dump and thins out the dump folder, where files are told apart by a number
 * between a fixed prefix and suffix. Release closes the writer, collects the numbers through
 * DumpNumber, sorts them and deletes the files with the lowest ones, so that the highest KeepDumps
 * remain. File names are rebuilt from the numbers, so parsing and rebuilding must agree on the
 * same prefix and suffix.
 */
#include "ui/OVUIPocoLog.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "resources/OVArchiveManager.h"

std::map<std::string, std::string> OVUIPocoLog::mapAutoGenPocoConfig;

OVUIPocoLog& OVUIPocoLog::Instance() {
    static OVUIPocoLog s_instance;
    return s_instance;
}

void OVUIPocoLog::CloseFile() {
    if (!m_Writer) return;
    m_Writer->close();
    m_Writer.reset();
}

bool OVUIPocoLog::DumpNumber(const std::string& fileName, std::int64_t& number) {
    const std::string prefix = DumpPrefix, suffix = DumpSuffix;
    // The name must be longer than prefix and suffix together, which leaves at least one digit
    // between them.
    if (fileName.size() <= prefix.size() + suffix.size()) return false;
    if (fileName.compare(0, prefix.size(), prefix) != 0) return false;
    if (fileName.compare(fileName.size() - suffix.size(), suffix.size(), suffix) != 0) return false;
    const char* first = fileName.data() + prefix.size();
    const char* last = fileName.data() + fileName.size() - suffix.size();
    // Digits only: a sign or a stray character would name a file the rebuilt path misses.
    if (!std::all_of(first, last, [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }))
        return false;
    // A number too large for 64 bits is reported through ec and makes the name invalid.
    const auto [end, ec] = std::from_chars(first, last, number);
    return ec == std::errc() && end == last;
}

void OVUIPocoLog::Release() {
    CloseFile();
    namespace fs = std::filesystem;
    const fs::path folder = OVArchiveManager::GetWritablePath(DumpFolder);
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return;
    std::size_t matching = 0;
    std::vector<std::int64_t> numbers;
    // The error code form does not throw. A failure ends the walk, and the numbers found so far
    // are still used.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::string prefix = DumpPrefix, suffix = DumpSuffix;
        if (name.size() < prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
            continue;
        ++matching;
        std::int64_t number = 0;
        if (DumpNumber(name, number)) numbers.push_back(number);
    }
    if (matching < KeepDumps) return;
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    if (numbers.size() <= KeepDumps) return;
    // Ascending order puts the numbers to delete in front, and the resize keeps just those. Were
    // KeepDumps 3, the numbers 1 to 5 would leave 1 and 2 here.
    numbers.resize(numbers.size() - KeepDumps);
    for (std::int64_t n : numbers) {
        const fs::path dump =
            OVArchiveManager::GetWritablePath(std::string(DumpFolder) + DumpPrefix + std::to_string(n) + DumpSuffix);
        fs::remove(dump, ec);  // a failing delete is left for the next tidy
    }
}
