#pragma once
// The language functions the scripts call, by their script names, over OVUILanguage::Instance().
// Plain C++ so the Lua host can wrap each one as a global of the same name; registered last in
// the host's order.
//
//   CS_LanguageEnable()          -> boolean   selection on
//   CS_MultipleLanguageEnable()  -> boolean   several languages on
//   CS_GetLanguage()             -> text      always "chs", whatever the player chose
//   CS_GetMajorLanguage()        -> text      the major language
//   CS_ChangeLanguage()          -> nothing   applies the selected language (a change of an earlier
//                                             choice ends the application)
//   CS_GetEnableLuaEncrypt()     -> boolean   scripts are DES-encrypted

#include <string>

class OVUILanguageLua {
public:
    static bool CS_LanguageEnable();
    static bool CS_MultipleLanguageEnable();
    static std::string CS_GetLanguage();
    static std::string CS_GetMajorLanguage();
    static void CS_ChangeLanguage();
    static bool CS_GetEnableLuaEncrypt();
};
