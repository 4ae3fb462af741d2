/*
 * Shares ownership of each opened file between the caller and the list, and leaves closing to
 * OVAssetFile::Close, which calls back into RemoveFile.
 */
#include "resources/OVAssetFileManager.h"

#include <algorithm>

OVAssetFileManager& OVAssetFileManager::Instance() {
    static OVAssetFileManager instance;
    return instance;
}

std::shared_ptr<OVAssetFile> OVAssetFileManager::OpenFile(const std::string& fileName, const std::string& mode) {
    if (fileName.empty()) return nullptr;
    auto file = std::make_shared<OVAssetFile>();
    // A file that fails to open never enters the list.
    if (!file->Open(fileName, mode)) return nullptr;
    m_listFiles.push_back(file);
    return file;
}

void OVAssetFileManager::CloseFile(OVAssetFile* file) {
    auto it = std::find_if(m_listFiles.begin(), m_listFiles.end(), [file](const auto& f) { return f.get() == file; });
    if (it == m_listFiles.end()) return;
    // Close removes the file from the list itself; keep it alive until then.
    std::shared_ptr<OVAssetFile> keep = *it;
    keep->Close();
    // Close has already taken the file out by now, and RemoveFile ignores a file it cannot find.
    RemoveFile(file);
}

void OVAssetFileManager::RemoveFile(OVAssetFile* file) {
    auto it = std::find_if(m_listFiles.begin(), m_listFiles.end(), [file](const auto& f) { return f.get() == file; });
    if (it != m_listFiles.end()) m_listFiles.erase(it);
}
