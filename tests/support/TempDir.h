#pragma once
// A fresh folder under the system's temporary folder, removed with everything
// in it when the object goes. Paths given to the helpers are relative to it.

#include <string>
#include <vector>

namespace ovtest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // Absolute path of the folder, without a trailing "/".
    const std::string& Path() const { return m_Path; }
    // Path() + "/" + relative (Path() itself for an empty relative path).
    std::string Join(const std::string& relative) const;

    // Creates the folder and its parents.
    void MakeDir(const std::string& relative) const;
    // Writes the file (parents created), replacing any content.
    void WriteFile(const std::string& relative, const std::string& content) const;
    // The whole file, or "" when it cannot be read.
    std::string ReadFile(const std::string& relative) const;
    bool Exists(const std::string& relative) const;
    // Names of the entries of a folder, sorted; empty when it does not exist.
    std::vector<std::string> List(const std::string& relative = "") const;

private:
    std::string m_Path;
};

}  // namespace ovtest
