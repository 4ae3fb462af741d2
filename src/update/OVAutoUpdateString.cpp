/*
 * Turns a flat XML list into a map and answers lookups from it. Until Init has succeeded the map
 * is empty, and GetString answers its marker text instead of failing.
 */
#include "update/OVAutoUpdateString.h"

#include <pugixml.hpp>

#include "core/OVLogManager.h"
#include "resources/OVArchiveManager.h"
#include "ui/OVUILanguage.h"

OVAutoUpdateString& OVAutoUpdateString::Instance() {
    static OVAutoUpdateString s_instance;
    return s_instance;
}

bool OVAutoUpdateString::Init() {
    const std::string path = OVArchiveManager::GetPath(OVUILanguage::Instance().GetMultipleBundlePath(AutoStringFile));
    const std::string text = OVArchiveManager::LoadXMLString(path);
    if (text.empty()) {
        OVLogManager::Instance().LogError("OVAutoUpdateString.Init, string file doesn't exist or file is empty!");
        return false;
    }
    pugi::xml_document doc;
    const bool parsed = static_cast<bool>(doc.load_string(text.c_str()));
    const pugi::xml_node root = parsed ? doc.document_element() : pugi::xml_node();
    if (!root || std::string(root.name()) != "strings") {
        OVLogManager::Instance().LogError("OVAutoUpdateString.Init, string file error!");
        return false;
    }
    // Nothing is cleared first, so a second Init merges its texts over those of the first. An
    // element without text is stored as an empty string and counts as found.
    for (const pugi::xml_node child : root.children()) {
        if (child.type() != pugi::node_element) continue;
        m_Strings[child.name()] = child.text().get();
    }
    return true;
}

std::string OVAutoUpdateString::GetString(const std::string& key) const {
    if (key.empty()) return "Key is Null or Empty!";
    auto it = m_Strings.find(key);
    return it == m_Strings.end() ? "NULL = " + key : it->second;
}
