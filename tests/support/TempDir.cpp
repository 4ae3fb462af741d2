/*
 * Backs each object with a directory from mkdtemp, kept in m_Path, and sends the helpers' relative
 * paths through Join to land below it. Creating folders throws on failure, while reading, listing
 * and existence checks answer with an empty or false result.
 */
#include "tests/support/TempDir.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

namespace ovtest {

namespace fs = std::filesystem;

TempDir::TempDir() {
    // mkdtemp replaces the X characters in place, so the pattern must be a writable string; the
    // edited text is the folder's path.
    std::string pattern = (fs::temp_directory_path() / "ovtest-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    m_Path = pattern;
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_Path, ec);
}

std::string TempDir::Join(const std::string& relative) const {
    return relative.empty() ? m_Path : m_Path + "/" + relative;
}

void TempDir::MakeDir(const std::string& relative) const { fs::create_directories(Join(relative)); }

void TempDir::WriteFile(const std::string& relative, const std::string& content) const {
    const fs::path path = Join(relative);
    if (path.has_parent_path()) fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

std::string TempDir::ReadFile(const std::string& relative) const {
    std::ifstream in(Join(relative), std::ios::binary);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool TempDir::Exists(const std::string& relative) const {
    std::error_code ec;
    return fs::exists(Join(relative), ec);
}

std::vector<std::string> TempDir::List(const std::string& relative) const {
    std::vector<std::string> names;
    std::error_code ec;
    // A missing folder sets ec and yields the end iterator, so the list stays empty.
    for (fs::directory_iterator it(Join(relative), ec), end; !ec && it != end; it.increment(ec)) {
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace ovtest
