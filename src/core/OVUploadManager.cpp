#include "core/OVUploadManager.h"

#include <utility>

OVUploadManager& OVUploadManager::Instance() {
    static OVUploadManager s_instance;
    return s_instance;
}

void OVUploadManager::AddFile(const std::string& file) {
    std::lock_guard<std::mutex> lock(m_Lock);
    UploadTask task;
    task.FilePath = file;
    m_Tasks.push_back(std::move(task));
}

void OVUploadManager::Update() {}

std::vector<OVUploadManager::UploadTask> OVUploadManager::GetTasks() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Tasks;
}
