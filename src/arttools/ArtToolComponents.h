#pragma once
// Registers the art tools compiled into the client for bundles: "AnimatorTester",
// "AutoMergeMesh", "DyeSkinColor", "DyeSkinColorManager", "GameCamera", "LightMapExporter",
// "ScreenShotCamera", "TPCameraController", "TerrainMeshExporter" (docs/bundle-format.md); safe to
// call again. No game code calls the tools: they act when a scene carries them, or when their
// operations are called.
void RegisterArtToolComponentTypes();
