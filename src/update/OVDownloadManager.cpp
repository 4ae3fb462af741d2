#include "update/OVDownloadManager.h"

OVDownloadManager& OVDownloadManager::Instance() {
    static OVDownloadManager s_instance;
    return s_instance;
}

void OVDownloadManager::Update() { }
