#pragma once
// Constants shared across the client: engine layers and the masks built from them, the physics
// numbers of character movement, shader, material-property and bundle names. Everything here is
// fixed when the program is built.

#include <array>
#include <cstdint>

class OVDefine {
public:
    // Engine layers.
    static constexpr std::int32_t LayerUI = 5;
    static constexpr std::int32_t LayerVoxelStatic = 8;
    static constexpr std::int32_t LayerVoxelDynamic = 9;
    static constexpr std::int32_t LayerPlayer = 10;
    static constexpr std::int32_t LayerMonster = 11;
    static constexpr std::int32_t LayerUIModel = 12;
    static constexpr std::int32_t LayerDangerStatic = 13;
    static constexpr std::int32_t LayerVoxelEdit = 14;
    static constexpr std::int32_t LayerPostProcess = 15;
    static constexpr std::int32_t LayerEffect = 16;
    static constexpr std::int32_t LayerVoxelWater = 17;
    static constexpr std::int32_t LayerHidden = 18;
    static constexpr std::int32_t LayerVoxelWall = 19;
    static constexpr std::int32_t LayerGrass = 20;
    static constexpr std::int32_t LayerHideOtherActor = 21;
    static constexpr std::int32_t LayerActorMain = 22;
    static constexpr std::int32_t LayerLive2D = 23;
    static constexpr std::int32_t LayerTerrainExport = 24;
    static constexpr std::int32_t LayerPub = 25;
    static constexpr std::int32_t LayerPubActor = 26;
    static constexpr std::int32_t LayerVoxelEditArea = 27;
    static constexpr std::int32_t LayerVoxelClick = 28;
    static constexpr std::int32_t LayerVoxelSlip = 29;
    static constexpr std::int32_t LayerEffectLight = 30;

    // The dynamic voxel layer alone.
    static constexpr std::int32_t VoxelDynamicLayerMask = 1 << LayerVoxelDynamic;
    // The layers a screen tap may hit: static and dynamic voxels, players, monsters, the voxel
    // editor and the main actor.
    static constexpr std::int32_t ScreenHitLayerMask = (1 << LayerVoxelStatic) | (1 << LayerVoxelDynamic) |
                                                       (1 << LayerPlayer) | (1 << LayerMonster) |
                                                       (1 << LayerVoxelEdit) | (1 << LayerActorMain);

    // Fixed-point bases: a time in milliseconds and a parameter in ten-thousandths.
    static constexpr float TimeBase = 0.001f;
    static constexpr float ParamBase = 0.0001f;

    // Angles in degrees.
    static constexpr float CycleAngle = 360.0f;
    static constexpr float HalfCycleAngle = 180.0f;

    // Character movement. The scripts tune all but the drop speed at any time (CS_SetGravity and
    // its kin); the movement states read them at each use, so a jump in the air keeps the gravity
    // it started with.
    static inline float Gravity = 9.8f;
    static inline float JumpSpeed = 6.0f;
    static constexpr float JumpDropSpeed = 0.2f;
    static inline float ClimbSpeed = 1.0f;
    static inline float MaxDropDownSpeed = 30.0f;
    static inline float JumpHeightThreshold = 0.5f;
    static inline float JumpHorizontalSpeedFactor = 1.0f;

    // Size of the render textures the UI manager lends out; the scripts may change it.
    static inline std::int32_t UIRenderTextureWidth = 1024;
    static inline std::int32_t UIRenderTextureHeight = 1024;

    static constexpr std::int32_t ParticleSystemDefaultRenderOrder = 2;
    static constexpr std::int32_t MeshDefaultRenderOrder = 0;

    // The tag of effect objects.
    static constexpr const char* TagEffect = "Effect";

    static constexpr const char* ActorRoleShaderName = "Custom/Actor/Kestrin_DyeColor_Role";
    static constexpr const char* ActorShaderName = "Custom/Actor/Kestrin_DyeColor";
    static constexpr const char* ActorTransparentShaderName = "Custom/Actor/Kestrin_DyeColor_Transparent";
    static constexpr const char* SilhouetteShaderName = "Custom/Silhouette";
    static constexpr const char* DiffuseShaderName = "Custom/Diffuse";
    static constexpr const char* DiffuseTranparentShaderName = "Custom/Transparent-Diffuse";
    static constexpr std::array<const char*, 3> SceneShaderNames = {
        "Custom/Scene/Diffuse", "Custom/Scene/AlphaTest_VertexLit", "Custom/Scene/SimpleBlend"};
    static constexpr const char* SceneShaderAlphaSuffix = "_Alpha";

    static constexpr const char* HomeEditAreaName = "edit_area";

    static constexpr const char* GlobalPostProcessBundleName = "miscellaneous/postprocess.bundle";
    static constexpr const char* UIPostProcessBundleName = "miscellaneous/uipostprocess.bundle";
    static constexpr const char* DefaultPostProcessResourceBundleName =
        "miscellaneous/defaultpostprocessresources.bundle";

    static constexpr const char* OutlinePassName = "Always";

    // Material properties.
    static constexpr const char* UseGlobalGrayPropertyName = "_UseGlobalGray";
    static constexpr const char* UseGrayPropertyName = "_UseGray";
    static constexpr const char* SceneGrayPropertyName = "_SceneGray";
    static constexpr const char* UseForceSceneColorPropertyName = "_UseForceSceneColor";
    static constexpr const char* ForceSceneColorPropertyeName = "_ForceSceneColor";
    static constexpr const char* RimColorColorPropertyName = "_RimColor";
    static constexpr const char* RimColorPowerPropertyName = "_RimPower";
    static constexpr const char* RimColorIntensityPropertyName = "_RimIntensity";
    static constexpr const char* RimColorShadowCoefPropertyName = "_RimShadowCoef";
};
