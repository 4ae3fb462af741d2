// The language files: "gameconfig/language.cfg" (the first input byte even) or
// "gameconfig/multiplelanguageres.cfg" (odd), the rest of the input being the file. After the
// language configuration is read, the language is chosen for a device code taken from it.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "ui/OVUILanguage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string languagePath = ovfuzz::DataFile(OVUILanguage::LanguageConfigFile);
    static const std::string resourcePath = ovfuzz::DataFile(OVUILanguage::MultipleLanguageResConfigFile);
    if (size == 0) return 0;
    const bool resources = (data[0] & 1) != 0;
    ovfuzz::Remove(languagePath);
    ovfuzz::Remove(resourcePath);
    ovfuzz::WriteFile(resources ? resourcePath : languagePath, data + 1, size - 1);
    OVUILanguage language;
    if (resources) {
        language.InitMultipleLanguageResConfig();
        return 0;
    }
    language.InitLanguageConfig();
    // A device code the file itself names, so that matching has something to find.
    const auto& names = language.GetSysLanguageNameList();
    language.Init(names.empty() ? std::string("en") : names.back());
    // The language in force is one the file configures (or, with one language, its major one).
    const std::string& current = language.GetCurrentLanguage();
    OVFUZZ_CHECK(current.empty() || language.IsConfiguredLanguage(current) || current == language.GetMajorLanguage());
    language.GetMultipleBundlePath("ui/ui.bundle");
    return 0;
}
