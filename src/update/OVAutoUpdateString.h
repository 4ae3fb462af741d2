#pragma once
// The texts of the update dialog, read once at the start of the update from the current
// language's copy of "gameconfig/autoupdate.string": XML with root "strings", each child one text
// (its tag the key, its content the text; a later tag replaces an earlier one).

#include <map>
#include <string>

class OVAutoUpdateString {
public:
    static constexpr const char* AutoStringFile = "gameconfig/autoupdate.string";

    static OVAutoUpdateString& Instance();

    // Reads the texts; false with an error line when the file is missing, empty or no text list.
    bool Init();
    // The text of the key; "Key is Null or Empty!" for an empty key, "NULL = " and the key for a
    // key the file lacks.
    std::string GetString(const std::string& key) const;

private:
    OVAutoUpdateString() = default;

    std::map<std::string, std::string> m_Strings;
};
