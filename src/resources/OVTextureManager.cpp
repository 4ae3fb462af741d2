/*
 * Gives the dependency-bundle manager its texture settings, in a single instance built on first
 * use.
 */
#include "resources/OVTextureManager.h"

OVTextureManager::OVTextureManager()
    : OVDependBundleManager({CacheCount, CacheTime, MapTextureFile, "LoadMapTexture error line: ", "_LoadTextureAsync Load File: {0}"}) {}

OVTextureManager& OVTextureManager::Instance() {
    static OVTextureManager s_instance;
    return s_instance;
}
