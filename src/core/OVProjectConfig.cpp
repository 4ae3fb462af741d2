/*
 * Fetches the localisation folder from the launcher's XML on first demand and keeps it in the
 * single instance, where an empty string doubles as "not loaded yet".
 */
#include "core/OVProjectConfig.h"

#include <algorithm>
#include <filesystem>
#include <pugixml.hpp>
#include <system_error>

#include "engine/core/Application.h"

OVProjectConfig& OVProjectConfig::Instance() {
    static OVProjectConfig s_instance;
    return s_instance;
}

std::string OVProjectConfig::QeLocalizationPath() {
    if (m_GameQeLocalizationPath.empty()) Load();
    return m_GameQeLocalizationPath;
}

void OVProjectConfig::Load() {
    const std::string file = engine::Application::dataPath() + "/../../projectconfig/" + ProjectConfigFile;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return;
    pugi::xml_document doc;
    if (!doc.load_file(file.c_str())) return;
    const pugi::xml_node project = doc.child("project");
    if (!project) return;
    // pugixml answers "" for an absent element or attribute, so the cache stays empty; "D:\loc\en"
    // becomes "D:/loc/en".
    std::string path = project.child("LocalizationDIR").attribute("Path").as_string();
    std::replace(path.begin(), path.end(), '\\', '/');
    m_GameQeLocalizationPath = path;
}
