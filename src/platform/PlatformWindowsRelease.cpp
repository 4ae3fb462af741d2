/*
 * Combines desktop paths with a publisher SDK reached through HostSDKHelper. The path methods join
 * names to the engine's data path, and the bundle lookups try update, patch and packaged copies in
 * that order. The account and SDK methods fetch the helper on each call and forward to it; without
 * one, actions do nothing and queries give the base class's answer.
 */
#include "platform/PlatformWindowsRelease.h"

#include "engine/core/Application.h"
#include "platform/HostSDKHelper.h"

namespace {
const std::string& D() { return engine::Application::dataPath(); }
// May be null, so each caller tests the pointer before using it. It is not cached, so a helper
// that appears later is picked up by the next call.
HostSDKHelper* Helper() { return HostSDKHelper::Instance(); }
}  // namespace

std::string PlatformWindowsRelease::GetPath(const std::string& r) { return D() + "/../../" + r; }
std::string PlatformWindowsRelease::GetTestServerPath(const std::string& r) {
    return D() + "/../../" + TestServerDir + r;
}
// Built directly from the data path rather than through GetPath, so a change to GetPath must be
// repeated here and in GetPatchPath.
std::string PlatformWindowsRelease::GetUpdatePath(const std::string& r) { return D() + "/../../" + UpdateDir + r; }
std::string PlatformWindowsRelease::GetPatchPath(const std::string& r) { return D() + "/../../" + PatchDir + r; }
std::string PlatformWindowsRelease::GetBundlePathWithoutWWW(const std::string& r) { return D() + "/../resource/" + r; }
std::string PlatformWindowsRelease::GetTestServerBundlePathWithoutWWW(const std::string& r) {
    return D() + "/../resource/" + TestServerDir + r;
}
std::string PlatformWindowsRelease::GetWritablePath(const std::string& r) { return D() + "/../../" + r; }

std::string PlatformWindowsRelease::GetBundlePath(const std::string& r) {
    std::string update = GetUpdatePath(r);
    if (IsFile(update)) return update;
    std::string patch = GetPatchPath(r);
    if (IsFile(patch)) return patch;
    // Returned without a check, so opening the file may still fail.
    return GetBundlePathWithoutWWW(r);
}

std::string PlatformWindowsRelease::GetTestServerBundlePath(const std::string& r) {
    std::string update = GetTestServerUpdatePath(r);
    if (IsFile(update)) return update;
    std::string patch = GetTestServerPatchPath(r);
    if (IsFile(patch)) return patch;
    return GetTestServerBundlePathWithoutWWW(r);
}

void PlatformWindowsRelease::InitSDK() {
    if (HostSDKHelper* h = Helper()) h->InitSDK();
}
bool PlatformWindowsRelease::IsLogin() {
    HostSDKHelper* h = Helper();
    // The qualified name calls the base version directly; a plain IsLogin() would dispatch back to
    // this method and recurse without end.
    return h ? h->IsLogin() : PlatformHelper::IsLogin();
}
void PlatformWindowsRelease::Login(int type) {
    if (HostSDKHelper* h = Helper()) h->Login(type);
}
void PlatformWindowsRelease::Logout() {
    if (HostSDKHelper* h = Helper()) h->Logout();
}
void PlatformWindowsRelease::ChangeAccount() {
    if (HostSDKHelper* h = Helper()) h->ChangeAccount();
}
void PlatformWindowsRelease::Pay(const std::string& orderNo, const std::string& price, const std::string& desc,
                                 const std::string& extendInfo) {
    // Without a helper the order is dropped silently, and the void return gives the caller no sign
    // of it.
    if (HostSDKHelper* h = Helper()) h->Pay(orderNo, price, desc, extendInfo);
}
std::string PlatformWindowsRelease::GetUserId() {
    HostSDKHelper* h = Helper();
    return h ? h->GetUserId() : PlatformHelper::GetUserId();
}
std::string PlatformWindowsRelease::GetToken() {
    HostSDKHelper* h = Helper();
    return h ? h->GetToken() : PlatformHelper::GetToken();
}
int PlatformWindowsRelease::GetSubPlatformId() {
    HostSDKHelper* h = Helper();
    // The base answers 0, so a caller cannot tell a missing helper from a helper that reports 0.
    return h ? h->GetSubPlatformId() : PlatformHelper::GetSubPlatformId();
}
void PlatformWindowsRelease::SdkCommand(int commandid, const std::string& commandparam) {
    if (HostSDKHelper* h = Helper()) h->SdkCommand(commandid, commandparam);
}
void PlatformWindowsRelease::SetGameInfoJson(const std::string& info) {
    if (HostSDKHelper* h = Helper()) h->SetGameInfoJson(info);
}
void PlatformWindowsRelease::DidBackKeyDown(bool did) {
    // The helper's back key takes no flag: it runs whether or not the game handled the key.
    (void)did;
    if (HostSDKHelper* h = Helper()) h->onKeyBack();
}
