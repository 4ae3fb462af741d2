#pragma once
// A boot-time record of the files loaded, one file name per line, each name
// once. Nothing in the client writes to it.

#include <cstdio>
#include <set>
#include <string>

class OVInitFileLog {
public:
    static OVInitFileLog& Instance();

    ~OVInitFileLog();
    OVInitFileLog(const OVInitFileLog&) = delete;
    OVInitFileLog& operator=(const OVInitFileLog&) = delete;

    // Creates (or empties) "tempdata/initloadfiles.log" in the writable folder;
    // answers whether it is open.
    bool Init();
    // Writes the file-name part of the path, once per distinct name.
    void Log(const std::string& strFileName);
    // Closes the file and forgets the names written.
    void End();

    bool IsOpen() const { return m_Writer != nullptr; }

private:
    OVInitFileLog() = default;

    std::FILE* m_Writer = nullptr;
    std::set<std::string> m_Names;
};
