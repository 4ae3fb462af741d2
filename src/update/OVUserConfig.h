#pragma once
// The user configuration "tempdata/user.cfg" in the writable folder, written by the scripts or an
// outside launcher and only read here: the test-server flag of the last login, which publisher's
// element of localinfo.xml to use and the desktop release's screen-resolution choice.
//
// One setting per line; a line is split at every single blank, field 1 is the key and field 2 the
// value (further fields are ignored; a key without a value is ignored). Values are written in
// double quotes. Every query reads the file anew, so the object keeps no state; a missing file
// gives the defaults.

#include <string>

class OVUserConfig {
public:
    static constexpr const char* Key_LastServer = "LastLoginTestServer";
    static constexpr const char* Key_LocalInfoPlatform = "LocalInfoPlatform";
    static constexpr const char* Key_ConfigScreenResolutionIndex = "ConfigScreenResolutionIndex";
    static constexpr const char* Key_DirtyPhoto = "DirtyPhoto";
    static constexpr const char* Path_UserConfig = "tempdata/user.cfg";

    static OVUserConfig& Instance();

    // True when some "LastLoginTestServer" line has exactly the value "1" in double quotes.
    bool IsTestServer();
    // The value of the last "LocalInfoPlatform" line with a value, double quotes removed; "".
    std::string GetLocalInfoPlatform();
    // The value of the last "ConfigScreenResolutionIndex" line, double quotes removed, as an
    // integer; 0 when it is no integer or there is no such line.
    int GetConfigScreenResolutionIndex();
};
