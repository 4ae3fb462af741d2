#pragma once
// Opens the scripts' read-only data files and keeps the list of open ones, in opening order.
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "resources/OVAssetFile.h"

class OVAssetFileManager {
public:
    static OVAssetFileManager& Instance();

    // The opened file, appended to the list; null for an empty name or when opening fails.
    std::shared_ptr<OVAssetFile> OpenFile(const std::string& fileName, const std::string& mode);
    // Closes the file's streams and removes it, when it is in the list.
    void CloseFile(OVAssetFile* file);
    // Removes the file from the list when present.
    void RemoveFile(OVAssetFile* file);

    const std::vector<std::shared_ptr<OVAssetFile>>& Files() const { return m_listFiles; }
    void ResetForTests() { m_listFiles.clear(); }

private:
    OVAssetFileManager() = default;

    std::vector<std::shared_ptr<OVAssetFile>> m_listFiles;
};
