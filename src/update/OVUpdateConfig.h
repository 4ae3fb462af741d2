#pragma once
// The update configuration files the start-up updater works from, and what it reads out of them:
// the local update information "gameconfig/localinfo.xml" (addresses of the content servers and
// the local resource version), and from the chosen content server the server list "server.cfg",
// the announcement "announcement.cfg" (read by the scripts only) and the update information
// "updateinfo.xml" (server version and the package to fetch).
//
// Every downloaded configuration file must begin with the 16 characters "<!--servercfg-->"
// (compared without regard to case); CheckFile is that test. Every update address has "localhost"
// replaced by the LAN test address before use, so one set of files serves test servers on a local
// network.
//
// The updater owns one object, sets the inputs (publisher id, LAN address, splash hook) and reads
// the outputs after each parse. Main thread only.

#include <functional>
#include <string>
#include <vector>

class OVUpdateConfig {
public:
    // One numbered content server of localinfo.xml.
    struct MultiCdnLocalInfo {
        std::string strServerListUrl;
        std::string strAnnouncementUrl;
        std::string strUpdateInfoUrl;
        int iDelay = 0;  // ms of the last speed test; 0 = not measured or no answer
    };

    static constexpr const char* LocalInfoFile = "gameconfig/localinfo.xml";
    static constexpr const char* LocalInfoTempFile = "gameconfig/localinfo.xmltmp";
    static constexpr const char* ServerListFile = "server.cfg";
    static constexpr const char* ServerListTempFile = "server.cfgtmp";
    static constexpr const char* AnnouncementFile = "announcement.cfg";
    static constexpr const char* AnnouncementTempFile = "announcement.cfgtmp";
    static constexpr const char* UpdateInfoFile = "updateinfo.xml";
    static constexpr const char* ServerCfgHeader = "<!--servercfg-->";
    static constexpr const char* DefaultLanTestAddress = "127.0.0.1";

    // ---- inputs
    // Publisher id from the platform bridge; picks the element of localinfo.xml.
    int m_Platform = 0;
    // What "localhost" in update addresses becomes.
    std::string m_strLanTestAddress = DefaultLanTestAddress;
    // Called when server.cfg asks this platform to stop the update dialog's splash at once.
    std::function<void()> onStopSplash;

    // ---- from localinfo.xml
    int m_iCurVersion = 0;
    bool m_bBigVersion = false;
    std::string m_strServerListUrl;
    std::string m_strAnnouncementUrl;
    std::string m_strUpdateInfoUrl;
    std::vector<MultiCdnLocalInfo> m_MultiCdnLocalInfoList;
    // Update-folder paths of the downloaded files.
    std::string m_strServerListPath;
    std::string m_strServerListTempPath;
    std::string m_strAnnouncementPath;
    std::string m_strAnnouncementTempPath;
    std::string m_strUpdateInfoPath;

    // ---- from server.cfg
    bool m_bIOSReview = false;
    bool m_bAndroidReview = false;

    // ---- from updateinfo.xml
    int m_iUpdateVersion = 0;
    std::string m_strPatchFile;
    std::string m_strPatchUrl;
    std::string m_strPatchMD5;
    std::string m_strPatchFilePath;

    // Each returns false with its error line when the file cannot be used.
    bool ParseLocalInfo();
    bool ParseServerListInfo();
    bool ParseUpdateInfo();

    // The header test of a downloaded configuration file.
    static bool CheckFile(const std::string& path);

    // The address with every "localhost" replaced by the LAN test address.
    std::string ReplaceLocalhost(const std::string& url) const;

    void SetIOSReview(bool review) { m_bIOSReview = review; }
    void SetAndroidReview(bool review) { m_bAndroidReview = review; }

    // The element of localinfo.xml this publisher uses ("local", "local16", ...).
    std::string LocalInfoTag() const;
    // Where localinfo.xml is read from on this platform.
    static std::string LocalInfoPath();
};
