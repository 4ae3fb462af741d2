#include "core/OVUploadManager.h"

#include <algorithm>
#include <utility>

#include "core/OVLogManager.h"
#include "engine/net/FtpUpload.h"
#include "script/OVLuaScripteManager.h"
#include "script/OVScriptEntryPoints.h"

// The built-in login of the log server is a setting of the build: the build passes each value as
// a compile definition and leaves it empty unless it is configured.
#ifndef OV_UPLOAD_FTP_HOST
#define OV_UPLOAD_FTP_HOST ""
#endif
#ifndef OV_UPLOAD_FTP_USER
#define OV_UPLOAD_FTP_USER ""
#endif
#ifndef OV_UPLOAD_FTP_PASSWORD
#define OV_UPLOAD_FTP_PASSWORD ""
#endif

const char* const OVUploadManager::UploadTask::mFTPHost = OV_UPLOAD_FTP_HOST;
const char* const OVUploadManager::UploadTask::mFTPUserName = OV_UPLOAD_FTP_USER;
const char* const OVUploadManager::UploadTask::mFTPPassword = OV_UPLOAD_FTP_PASSWORD;

namespace {

// The address as it may be logged: a password written into the address itself
// ("ftp://user:secret@host/") is replaced by "***", so no password reaches a log whichever way
// it was given.
std::string LoggableAddress(const std::string& address) {
    const std::size_t scheme = address.find("://");
    if (scheme == std::string::npos) return address;
    const std::size_t begin = scheme + 3;
    const std::size_t end = std::min(address.find_first_of("/?#", begin), address.size());
    const std::size_t at = address.rfind('@', end == 0 ? 0 : end - 1);
    if (at == std::string::npos || at < begin) return address;
    const std::size_t colon = address.find(':', begin);
    if (colon == std::string::npos || colon > at) return address;
    return address.substr(0, colon + 1) + "***" + address.substr(at);
}

}  // namespace

OVUploadManager& OVUploadManager::Instance() {
    static OVUploadManager s_instance;
    return s_instance;
}

OVUploadManager::OVUploadManager()
    : m_DefaultHost(UploadTask::mFTPHost),
      m_DefaultUserName(UploadTask::mFTPUserName),
      m_DefaultPassword(UploadTask::mFTPPassword) {}

void OVUploadManager::SetDefaultsForTests(std::string host, std::string userName, std::string password) {
    m_DefaultHost = std::move(host);
    m_DefaultUserName = std::move(userName);
    m_DefaultPassword = std::move(password);
}

std::string OVUploadManager::FileAddress(const std::string& host, const std::string& filePath) {
    const std::size_t slash = filePath.find_last_of("/\\");
    return host + (slash == std::string::npos ? filePath : filePath.substr(slash + 1));
}

OVUploadManager::Login OVUploadManager::LoginFor(const std::string& filePath) const {
    Login login;
    login.address = FileAddress(PlatformFTPHost.empty() ? m_DefaultHost : PlatformFTPHost, filePath);
    login.userName = PlatformFTPUserName.empty() ? m_DefaultUserName : PlatformFTPUserName;
    login.password = PlatformFTPPassword.empty() ? m_DefaultPassword : PlatformFTPPassword;
    return login;
}

void OVUploadManager::SetState(UploadTask& task, UploadTask::UploadState state) {
    std::lock_guard<std::mutex> lock(m_Lock);
    task.m_State = state;
}

void OVUploadManager::AddFile(const std::string& file) {
    auto task = std::make_shared<UploadTask>();
    task->FilePath = file;
    task->m_File.reset(std::fopen(file.c_str(), "rb"), [](std::FILE* f) {
        if (f) std::fclose(f);
    });
    if (!task->m_File.get()) task->m_File.reset();
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Tasks.push_back(std::move(task));
}

void OVUploadManager::UploadTask::Update() {
    if (m_State != UploadState::Wait) return;
    OVUploadManager& manager = OVUploadManager::Instance();
    // A transfer that cannot be started is not retried: the task stays in Uploading.
    manager.SetState(*this, UploadState::Uploading);
    const Login login = manager.LoginFor(FilePath);
    std::shared_ptr<std::FILE> file;
    {
        std::lock_guard<std::mutex> lock(manager.m_Lock);
        file = std::exchange(m_File, nullptr);
    }
    std::shared_ptr<engine::FtpUpload> transfer =
        file ? engine::FtpUpload::Start(login.address, login.userName, login.password, std::move(file))
             : engine::FtpUpload::Start(login.address, login.userName, login.password, FilePath);
    if (!transfer) return;  // not a valid address, or the file cannot be opened: nothing is logged
    OVLogManager::Instance().LogInfo("OVUploadManager.UploadTask.Update, upload to {0}, user {1}",
                                     LoggableAddress(login.address), login.userName);
    std::lock_guard<std::mutex> lock(manager.m_Lock);
    m_Transfer = std::move(transfer);
}

void OVUploadManager::Update() {
    // The walk works on a snapshot, so that neither the log line of a start nor the scripts'
    // callback runs under the list's lock; files added meanwhile are seen by the next step.
    std::vector<std::shared_ptr<UploadTask>> tasks;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        std::erase_if(m_Tasks, [](const std::shared_ptr<UploadTask>& t) { return t->IsDone(); });
        tasks = m_Tasks;
    }
    for (const std::shared_ptr<UploadTask>& task : tasks) {
        if (task->m_State == UploadTask::UploadState::Wait) {
            task->Update();
        } else if (task->m_State == UploadTask::UploadState::Uploading && task->m_Transfer &&
                   task->m_Transfer->IsDone()) {
            // Success, failure or cancellation alike; the outcome is not passed on. The task
            // goes at the next step.
            SetState(*task, UploadTask::UploadState::Done);
            OVLuaScripteManager::Instance().CallLuaFunction(ovscript::entry::UIManagerOnUploadLogSuccess);
        }
    }
}

std::vector<OVUploadManager::UploadTask> OVUploadManager::GetTasks() const {
    std::lock_guard<std::mutex> lock(m_Lock);
    std::vector<UploadTask> copy;
    copy.reserve(m_Tasks.size());
    for (const auto& task : m_Tasks) copy.push_back(*task);
    return copy;
}
