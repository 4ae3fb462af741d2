#pragma once
// Registers the artists' scene components for bundles ("OVAutoHideObject", "OVRadiusBlur",
// "OVLightMapExporter", "OVRendererLightmapSettings", the weather and pruning component
// "OVSceneObjectOptimize", the scene colour's "OVSceneColorConfig"), the engine's post-processing
// kinds ("postprocessprofile", "postprocessresources", "PostProcessVolume", "PostProcessLayer") and
// the scene scripts (`RegisterSceneScriptTypes`, scene/OVSceneScripts.h); safe to call again.
// (OVBillBoard and OVProjectorScale travel with the effect components.)
void RegisterArtComponentTypes();
