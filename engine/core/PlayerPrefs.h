#pragma once
// A small key-value store that survives restarts, kept in
// persistentDataPath() + "/playerprefs.json". The file is read on first use;
// changes stay in memory until Save(), which writes a temporary file and then
// renames it over the old one, so a crash mid-write never leaves half a file.
//
// Each key holds one int, float or string. A read with the wrong type answers
// the caller's default, as the engine does. With no persistent-data path set,
// the store lives in memory only and Save() fails.

#include <string>

namespace engine {

class PlayerPrefs {
public:
    static constexpr const char* FileName = "playerprefs.json";

    static int GetInt(const std::string& key, int def = 0);
    static void SetInt(const std::string& key, int value);
    static float GetFloat(const std::string& key, float def = 0.f);
    static void SetFloat(const std::string& key, float value);
    static std::string GetString(const std::string& key, const std::string& def = "");
    static void SetString(const std::string& key, const std::string& value);

    static bool HasKey(const std::string& key);
    static void DeleteKey(const std::string& key);
    static void DeleteAll();

    // Writes the store when it changed since the last load or save.
    static void Save();
    // The same, answering false with the reason when the file could not be written.
    static bool TrySave(std::string* error);

    // Why the last load or save went wrong; empty when it did not.
    static const std::string& LastError();
    // The file the store loads from and saves to; empty without a persistent-data path.
    static std::string FilePath();

    // Forgets the in-memory state so that the next use reads the file again.
    static void ReloadForTests();
};

}  // namespace engine
