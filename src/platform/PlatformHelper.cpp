/*
 * Keeps the single bridge object of the client and supplies the base behaviour behind it.
 * InitPlatformHelper builds the object, from the factory if one is set and otherwise by platform,
 * and then runs its Init. The path methods join relative names to folders derived from the
 * engine's data path, and they call each other virtually, so overriding one of them also shifts
 * the lookups built on it. The voice-room calls answer success at once and leave the event to a
 * routine that later reports through the shared sink.
 */
#include "platform/PlatformHelper.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "core/GameInterface.h"
#include "engine/core/Application.h"
#include "platform/PlatformAndroid.h"
#include "platform/PlatformEditor.h"
#include "platform/PlatformIOS.h"
#include "platform/PlatformWindows.h"

// Owns the bridge. Instance() lends a raw pointer that is null until InitPlatformHelper has run
// and dangles once a later call replaces the object, so callers should not keep it.
std::unique_ptr<PlatformHelper> PlatformHelper::s_instance;
// An empty function means that the platform decides, so passing an empty factory to SetFactory
// restores the normal choice.
PlatformHelper::Factory PlatformHelper::s_factory;
// Read when an event is delivered, not when its routine starts: a sink exchanged during the wait
// receives the answer.
PlatformHelper::SdkEventSink PlatformHelper::s_sdkEventSink;

void PlatformHelper::SetFactory(Factory factory) { s_factory = std::move(factory); }
void PlatformHelper::SetSdkEventSink(SdkEventSink sink) { s_sdkEventSink = std::move(sink); }
bool PlatformHelper::HasSdkEventSink() { return static_cast<bool>(s_sdkEventSink); }

namespace {

// Switches on the engine's own enum, not on PlatformHelper::RuntimePlatform. A platform without a
// case gets the plain base class, so the result is never null. PlatformWindowsRelease is not among
// the choices and would have to come from a factory.
std::unique_ptr<PlatformHelper> CreateForEnginePlatform() {
    switch (engine::Application::platform()) {
        case engine::RuntimePlatform::WindowsPlayer:
            return std::make_unique<PlatformWindows>();
        case engine::RuntimePlatform::WindowsEditor:
            return std::make_unique<PlatformEditor>();
        case engine::RuntimePlatform::IPhonePlayer:
            return std::make_unique<PlatformIOS>();
        case engine::RuntimePlatform::Android:
            return std::make_unique<PlatformAndroid>();
        default:
            return std::make_unique<PlatformHelper>();
    }
}

}  // namespace

void PlatformHelper::InitPlatformHelper() {
    // The bridge is stored before Init, so a failing Init leaves it in place.
    s_instance.reset();
    // The old bridge is already destroyed here, so Instance() is null while the new one is being
    // made and stays null if that throws. A factory must not return null, because Init is called
    // through the result at once.
    s_instance = s_factory ? s_factory() : CreateForEnginePlatform();
    // Runs after construction so that the variant's override is reached; PlatformIOS fills its
    // folders there.
    s_instance->Init();
}

// Works byte by byte on a copy: "Res\UI\A.ab" becomes "res/ui/a.ab". The cast to unsigned char is
// needed because std::tolower is undefined for negative values, which bytes above 127 would give
// where char is signed.
std::string PlatformHelper::NomalizePath(const std::string& path) {
    std::string out = path;
    for (char& c : out) {
        c = c == '\\' ? '/' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

// The error_code overload turns a failed status query into false instead of an exception, so the
// lookups simply move on to their next candidate.
bool PlatformHelper::IsFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

namespace {
// The ".." parts stay in the text and are left for the file system to resolve: "/g/bin/data" gives
// "/g/bin/data/../../", which is "/g/". The result ends in a slash, so names are appended without
// one.
std::string DataRoot() { return engine::Application::dataPath() + "/../../"; }
std::string PackageRoot() { return engine::Application::dataPath() + "/../../Orvane/resource/"; }
}  // namespace

// ---------------------------------------------------------------- paths

std::string PlatformHelper::GetPath(const std::string& r) { return DataRoot() + r; }
std::string PlatformHelper::GetTestServerPath(const std::string& r) { return DataRoot() + TestServerDir + r; }

// An update copy wins over a patch copy, and both win over the package. The packaged path is
// returned unchecked, so a result does not prove that the file exists.
std::string PlatformHelper::GetBundlePath(const std::string& r) {
    std::string u = GetUpdatePath(r);
    if (IsFile(u)) return u;
    std::string p = GetPatchPath(r);
    if (IsFile(p)) return p;
    return PackageRoot() + r;
}

// Keeps to the test-server folders at each step; it does not fall back to the ordinary update,
// patch or package copies.
std::string PlatformHelper::GetTestServerBundlePath(const std::string& r) {
    std::string u = GetTestServerUpdatePath(r);
    if (IsFile(u)) return u;
    std::string p = GetTestServerPatchPath(r);
    if (IsFile(p)) return p;
    return PackageRoot() + TestServerDir + r;
}

// Goes through the virtual GetPath, so a variant that overrides only GetPath moves its update
// folder as well. The patch path below works the same way.
std::string PlatformHelper::GetUpdatePath(const std::string& r) { return GetPath(UpdateDir + r); }
// The test-server folder comes first: "a.ab" ends up under "testserver/autoupdate/a.ab".
std::string PlatformHelper::GetTestServerUpdatePath(const std::string& r) { return GetTestServerPath(UpdateDir + r); }
std::string PlatformHelper::GetPatchPath(const std::string& r) { return GetPath(PatchDir + r); }
std::string PlatformHelper::GetTestServerPatchPath(const std::string& r) { return GetTestServerPath(PatchDir + r); }
// The argument plays no part; the answer is the folder itself with a closing slash.
std::string PlatformHelper::GetStreamAssetsPath(const std::string&) {
    return engine::Application::streamingAssetsPath() + "/";
}
std::string PlatformHelper::GetBundlePathWithoutWWW(const std::string& r) { return GetPath(r); }
std::string PlatformHelper::GetTestServerBundlePathWithoutWWW(const std::string& r) { return GetTestServerPath(r); }
std::string PlatformHelper::GetWritablePath(const std::string& r) { return PackageRoot() + r; }
bool PlatformHelper::IsDebugBuild() { return engine::Application::isDebugBuild(); }

// An empty file gives a present but empty vector, which callers can tell from the absent result of
// an empty path.
std::optional<PlatformHelper::Bytes> PlatformHelper::LoadFileByNativeApi(const std::string& filePath) {
    if (filePath.empty()) return std::nullopt;
    // A folder opens as a stream on some systems but has no content to read.
    std::error_code ec;
    // If the status query itself fails, this is false and the open below reports the problem.
    if (std::filesystem::is_directory(filePath, ec))
        throw std::runtime_error("Could not read file \"" + filePath + "\": it is a folder");
    std::ifstream in(filePath, std::ios::binary);
    if (!in) throw std::runtime_error("Could not open file \"" + filePath + "\"");
    // Read to the end rather than trusting a reported size, which special files do not have.
    Bytes bytes;
    char chunk[64 * 1024];
    // The last read usually falls short and sets the fail state, so gcount must also be tested or
    // the tail would be lost. A file of 100000 bytes arrives as 65536 and then 34464, the second
    // from a failed read. A file of exactly 65536 bytes ends on a second read of 0.
    while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
        bytes.insert(bytes.end(), chunk, chunk + in.gcount());
        if (in.eof()) break;
    }
    // Tests bad() rather than fail(), because reaching the end normally sets the fail state too.
    if (in.bad()) throw std::runtime_error("Could not read file \"" + filePath + "\"");
    return bytes;
}

// ---------------------------------------------------------------- defaults with arguments

void PlatformHelper::Pay(const std::string& orderNo, const std::string& price, const std::string& desc,
                         const std::string& extendInfo) {
    (void)orderNo;
    (void)price;
    (void)desc;
    (void)extendInfo;
}

std::string PlatformHelper::GetMetaDataString(const std::string& keyname) {
    (void)keyname;
    return "";
}

std::string PlatformHelper::GetDeviceInfo(int infotype) {
    (void)infotype;
    return "";
}

void PlatformHelper::ShareMsg(const std::string& activityTitle, const std::string& strTitle,
                              const std::string& strContent, const std::string& imageFile, const std::string& url) {
    (void)activityTitle;
    (void)strTitle;
    (void)strContent;
    (void)imageFile;
    (void)url;
}

// Drops the command without any signal, so a caller cannot learn from it that nothing was carried
// out.
void PlatformHelper::SdkCommand(int commandid, const std::string& commandparam) {
    (void)commandid;
    (void)commandparam;
}

void PlatformHelper::UtilsCommand(int commandid, const std::string& commandparam) {
    (void)commandid;
    (void)commandparam;
}

void PlatformHelper::OnChargeRequest(const std::string& orderId, const std::string& iapId, double currencyAmount,
                                     const std::string& currencyType, double virtualCurrencyAmount) {
    (void)orderId;
    (void)iapId;
    (void)currencyAmount;
    (void)currencyType;
    (void)virtualCurrencyAmount;
}

void PlatformHelper::UploadPhoto(const std::string& path, const std::string& serverPath, const std::string& token) {
    (void)path;
    (void)serverPath;
    (void)token;
}

void PlatformHelper::SendFacebookGraphRequest(const std::string& method, const std::string& request) {
    (void)method;
    (void)request;
}

void PlatformHelper::AddNotification(int id, const std::string& title, const std::string& content, int delaySecs,
                                     int repeatType) {
    (void)id;
    (void)title;
    (void)content;
    (void)delaySecs;
    (void)repeatType;
}

std::string PlatformHelper::GetSDKData(const std::string& key, const std::string& param) {
    (void)key;
    (void)param;
    return "";
}

std::string PlatformHelper::GetPurchaseJson(const std::string& orderId) {
    (void)orderId;
    return "";
}

std::string PlatformHelper::GetPurchaseSignature(const std::string& orderId) {
    (void)orderId;
    return "";
}

std::string PlatformHelper::GetPurchaseProductId(const std::string& orderId) {
    (void)orderId;
    return "";
}

// ---------------------------------------------------------------- simulated voice rooms

int PlatformHelper::GcloudVoiceInit(const std::string& appID, const std::string& appKey) {
    (void)appID;
    (void)appKey;
    return GCLOUD_VOICE_SUCC;
}

// Success only means that the request was taken; the outcome follows as an event, and that event
// does not carry the room name.
int PlatformHelper::CS_GcloudVoiceQuitRoom(const std::string& roomName) {
    (void)roomName;
    GameInterface::StartRoutine(simulateQuitRoom(), GameInterface::RoutineFallback::None);
    return GCLOUD_VOICE_SUCC;
}

// The timeout does not affect the simulated wait, and repeated calls are not merged: each starts a
// routine of its own.
int PlatformHelper::CS_GcloudVoiceJoinTeamRoom(const std::string& roomName, int timeOut) {
    (void)roomName;
    (void)timeOut;
    GameInterface::StartRoutine(simulateJoinRoom(), GameInterface::RoutineFallback::None);
    return GCLOUD_VOICE_SUCC;
}

// Delivers the same event as a team room, so a listener cannot tell the two kinds of room apart by
// its text.
int PlatformHelper::CS_GcloudVoiceJoinNationalRoom(const std::string& roomName, int role, int timeOut) {
    (void)roomName;
    (void)role;
    (void)timeOut;
    GameInterface::StartRoutine(simulateJoinRoom(), GameInterface::RoutineFallback::None);
    return GCLOUD_VOICE_SUCC;
}

void PlatformHelper::DeliverSdkEvent(const std::string& text) {
    // Calling an empty std::function would throw std::bad_function_call, here from inside a
    // routine.
    if (s_sdkEventSink) s_sdkEventSink(text);
}

// Static and without arguments, so the waiting routine holds no pointer to the bridge and outlives
// its replacement by InitPlatformHelper.
engine::Routine PlatformHelper::simulateJoinRoom() {
    co_await engine::WaitForSeconds{0.1f};
    DeliverSdkEvent("2001;1");  // SDKEVENT_GcloudVoice_OnJoinRoom
}

// Waits on its own timer; nothing here orders it against a join that is still pending.
engine::Routine PlatformHelper::simulateQuitRoom() {
    co_await engine::WaitForSeconds{0.1f};
    DeliverSdkEvent("2003;6");  // SDKEVENT_GcloudVoice_OnQuitRoom
}
