/*
 * Forwards one call to the registration function of each component kind it covers, so that bundles
 * can name them afterwards. It keeps no state of its own and needs no particular point in the
 * start-up beyond that.
 */
#include "scene/OVArtComponents.h"

#include "engine/render/PostProcessVolume.h"
#include "scene/OVAutoHideObject.h"
#include "scene/OVLightMapExporter.h"
#include "scene/OVRadiusBlur.h"
#include "scene/OVRendererLightmapSettings.h"
#include "scene/OVSceneColorManager.h"
#include "scene/OVSceneObjectOptimize.h"
#include "scene/OVSceneScripts.h"

void RegisterArtComponentTypes() {
    engine::RegisterPostProcessTypes();
    OVAutoHideObject::RegisterComponentType();
    OVRadiusBlur::RegisterComponentType();
    OVLightMapExporter::RegisterComponentType();
    OVRendererLightmapSettings::RegisterComponentType();
    OVSceneObjectOptimize::RegisterComponentType();
    OVSceneColorConfig::RegisterComponentType();
    RegisterSceneScriptTypes();
}
