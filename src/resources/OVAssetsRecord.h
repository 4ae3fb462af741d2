#pragma once
// On the desktop (the Windows player and the editor) the client can write down, once per name,
// every bundle it loads with the game time of the first load, to show which resources a run
// loads and in which order. "gameconfig/assetsrecord.cfg" switches it on with a line
// "RecordMode <n>" (n above 0; the last such line counts); the record goes to
// "tempdata/assetsrecords.log" in the writable folder, emptied at every start with recording on,
// one line "File <name> Time <seconds, three decimals>" per name, flushed at once.
//
// The asset loader, the dependency bundle loaders, the clip loader and the scene loader report
// each load through Log; names are compared exactly as reported. Main thread only.

#include <fstream>
#include <memory>
#include <set>
#include <string>

class OVAssetsRecord {
public:
    static constexpr const char* AssetsRecordCfgFile = "gameconfig/assetsrecord.cfg";
    static constexpr const char* AssetsRecordLogFile = "tempdata/assetsrecords.log";

    static OVAssetsRecord& Instance();

    // False only when recording is on and the record file cannot be created (the record then
    // stays off for the rest of the run). Calling it again starts a new record.
    bool Init();
    // Writes the name's line the first time it is reported while recording.
    void Log(const std::string& strFileName);
    // Closes the record; later reports do nothing.
    void End();

    bool IsOpen() const { return m_Open; }

private:
    OVAssetsRecord() = default;
    void ReadConfig();

    bool m_Open = false;
    std::unique_ptr<std::ofstream> m_Writer;
    std::unique_ptr<std::set<std::string>> m_RecordedFiles;
};
