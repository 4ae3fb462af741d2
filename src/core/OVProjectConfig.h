#pragma once
// The launcher's project configuration of a desktop installation, read for its localisation
// folder. The file lies at the engine's data folder + "/../../projectconfig/launcherconfig.xml":
//   <project><LocalizationDIR Path="..."/></project>
// Phones have no such file; the folder then stays empty and the file is looked for again at every
// read.

#include <string>

class OVProjectConfig {
public:
    static constexpr const char* ProjectConfigFile = "launcherconfig.xml";

    static OVProjectConfig& Instance();

    // The localisation folder with "/" for every back-slash; "" while the file, its "project"
    // element or the folder's entry is missing (each read tries the file again until a folder was
    // found).
    std::string QeLocalizationPath();

private:
    OVProjectConfig() = default;
    void Load();

    std::string m_GameQeLocalizationPath;
};
