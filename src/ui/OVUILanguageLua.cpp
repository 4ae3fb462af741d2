/*
 * Forwards each script call to the process-wide OVUILanguage instance and keeps no state of its
 * own, so a script sees what that object holds at the moment of the call.
 */
#include "ui/OVUILanguageLua.h"

#include "ui/OVUILanguage.h"

bool OVUILanguageLua::CS_LanguageEnable() { return OVUILanguage::Instance().LanguageEnable(); }
bool OVUILanguageLua::CS_MultipleLanguageEnable() { return OVUILanguage::Instance().MultipleLanguageEnable(); }
std::string OVUILanguageLua::CS_GetLanguage() { return OVUILanguage::Instance().GetLanguage(); }
std::string OVUILanguageLua::CS_GetMajorLanguage() { return OVUILanguage::Instance().GetMajorLanguage(); }
void OVUILanguageLua::CS_ChangeLanguage() { OVUILanguage::Instance().ChangeLanguage(true); }
bool OVUILanguageLua::CS_GetEnableLuaEncrypt() { return OVUILanguage::Instance().GetEnableLuaEncrypt(); }
