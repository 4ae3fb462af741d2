#pragma once
// The log of the UI tree for an outside UI-automation tool. The client writes no dump: the
// entry points answer as a switched-off log. Release still tidies dump files left in the
// writable "tempdata/" folder ("ovuipoco<number>.log"): with three or more of them, all but
// those of the three largest numbers are deleted. Main thread.

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

class OVUIPocoLog {
public:
    static constexpr const char* DumpFolder = "tempdata/";
    static constexpr const char* DumpPrefix = "ovuipoco";
    static constexpr const char* DumpSuffix = ".log";
    static constexpr std::size_t KeepDumps = 3;

    static OVUIPocoLog& Instance();
    static std::map<std::string, std::string> mapAutoGenPocoConfig;

    bool Init() { return true; }
    void InitAutoGenPocoConfig() {}
    bool InitLogFile() { return true; }
    void Log(const std::string&) {}
    void CloseFile();
    void Release();

    // The number of a dump file's name ("ovuipoco12.log" -> 12); false for other names and for
    // names with no number or more than a number between the prefix and the suffix.
    static bool DumpNumber(const std::string& fileName, std::int64_t& number);

    bool enablePocoLog = false;

private:
    std::unique_ptr<std::ofstream> m_Writer;
    std::string m_newFileTime;
    std::string m_LogFile;
};
