#pragma once
// The player's language: which languages the game ships, which one is in force, and where the
// language copies of data files lie.
//
// "gameconfig/language.cfg" says whether selection is on, the languages with their priorities,
// which device language codes select which language, the language dialog's texts in every
// language and whether the scripts are encrypted:
//   <language enable="1" enablemultiplanguage="1" majorlanguage="chs" enableLuaEncrypt="0">
//     <SysLanguage><LanguageName name="en" priority="2"/>...</SysLanguage>
//     <LanguageMatch><Match name="en" matchstr="en;en-us" titletext="..."/>...</LanguageMatch>
//   </language>
// Only "1" switches an attribute on. At start-up (boot state 1) PreInit reads it and picks the
// language from the saved preference "language" or from the device's language code. Applying a
// later change ends the application so that the new language is used from the next launch.
//
// This object also becomes the language dialog; until the dialog exists, the one thing the state
// asks of it (hiding its root object when a choice is applied) goes through a hook.
//
// Main thread only.

#include <functional>
#include <map>
#include <string>
#include <vector>

class OVUILanguage {
public:
    struct SysLanguage {
        std::string languageName;
        int priority = 0;
    };

    struct LanguageMatch {
        std::string languageName;
        // Device language codes that select this language (the matchstr attribute split at ";",
        // empty pieces kept).
        std::vector<std::string> matchstrList;
        // Every attribute of the Match element whose name contains "text", by name.
        std::map<std::string, std::string> multipleLanguageTextMap;
    };

    static constexpr const char* LanguageConfigFile = "gameconfig/language.cfg";
    static constexpr const char* MultipleLanguageResConfigFile = "gameconfig/multiplelanguageres.cfg";
    static constexpr const char* LanguagePrefKey = "language";

    // The process-wide instance the client uses. Separate instances start in the same state; tests
    // use them to run several configurations in one process.
    static OVUILanguage& Instance();
    OVUILanguage() = default;

    // Reads the configuration, takes the device's language code (the publisher SDK's when it
    // reported one, else the platform bridge's) and chooses the language.
    void PreInit();
    // Reads "gameconfig/language.cfg" into the flags and lists (logs and leaves selection off when
    // the file is missing, empty or not a language configuration).
    void InitLanguageConfig();
    // Chooses the language for the device's language code: the saved preference when it names a
    // configured language, else (a first choice) the language the device code matches, else the
    // highest-priority one; with a single language on, the major language.
    void Init(const std::string& systemLanguage);
    // Reads "gameconfig/multiplelanguageres.cfg" into the list of language bundle paths. Nothing in
    // the client needs that list; it is kept for data tools.
    void InitMultipleLanguageResConfig();

    // The current language's copy of a relative data path. Unchanged while no language or "chs"
    // is in force. On the Windows player and the editor the copies lie in "dis_<L>" trees; on the
    // phones and the Windows release build, when several languages are on and the language in
    // force is not the major one, under "multiple/<L>/". A path that already is a copy is kept.
    std::string GetMultipleBundlePath(const std::string& path) const;
    // The major-language form of a "multiple/" copy path.
    std::string GetMajorLanguageBundlePath(const std::string& path) const;

    // true: applies the selected language (saved, the SDK told, the check finished; a change of an
    // earlier choice also asks the bridge to reset its resources and quits the application).
    // false: keeps the language in force and finishes the check.
    void ChangeLanguage(bool change);

    // Always "chs": the updater builds its language tags from it, whatever the player chose.
    std::string GetLanguage() const { return "chs"; }
    const std::string& GetMajorLanguage() const { return m_majorlanguage; }
    bool GetEnableLuaEncrypt() const { return m_bEnableLuaEncrypt; }
    bool LanguageEnable() const { return m_bEnableLanguage; }
    bool MultipleLanguageEnable() const { return m_bEnableMultipleLanguage; }
    bool FirstLanguage() const { return m_bFirstInitLanguage; }
    void SetFirstInitLanguage(bool bFirst) { m_bFirstInitLanguage = bFirst; }
    bool GetFinishCheckLanguage() const { return m_bfinishCheckLanguage; }
    void SetFinishCheckLanguage(bool bFinished) { m_bfinishCheckLanguage = bFinished; }

    // The text of the key for the language; "" when either is empty, the language has no match
    // entry or the key is absent.
    std::string GetMultipleTextByType(const std::string& languageName, const std::string& key) const;

    // What the language dialog reads and sets.
    const std::vector<SysLanguage>& GetSysLanguageList() const { return m_sysLanguageList; }          // highest first
    const std::vector<std::string>& GetSysLanguageNameList() const { return m_sysLanguageNameList; }  // file order
    const std::vector<LanguageMatch>& GetLanguageMatchList() const { return m_languageMatchList; }
    const std::vector<std::string>& GetMultipleLanguageBundleList() const { return m_multipleLanguageBundleList; }
    bool IsConfiguredLanguage(const std::string& languageName) const;
    const std::string& GetSystemLanguage() const { return m_systemLanuage; }
    const std::string& GetProposedLanguage() const { return m_strFirstLanguage; }  // proposed on a first start
    const std::string& GetSelectedLanguage() const { return m_strLanguage; }       // highlighted in the dialog
    void SetSelectedLanguage(const std::string& languageName) { m_strLanguage = languageName; }
    const std::string& GetCurrentLanguage() const { return m_currentLanguage; }  // in force

    // Hides the language dialog's root object when a choice is applied or dismissed.
    void SetDialogRootHider(std::function<void()> hide) { m_HideDialogRoot = std::move(hide); }

private:
    bool m_bEnableLanguage = false;
    bool m_bEnableMultipleLanguage = false;
    std::string m_majorlanguage;
    bool m_bEnableLuaEncrypt = false;
    std::vector<SysLanguage> m_sysLanguageList;
    std::vector<std::string> m_sysLanguageNameList;
    std::vector<LanguageMatch> m_languageMatchList;
    std::vector<std::string> m_multipleLanguageBundleList;
    std::string m_systemLanuage;
    std::string m_strFirstLanguage;
    std::string m_strLanguage;
    std::string m_currentLanguage;
    bool m_bFirstInitLanguage = false;
    bool m_bfinishCheckLanguage = false;
    std::function<void()> m_HideDialogRoot;
};
