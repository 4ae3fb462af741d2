#pragma once
// The avatar data the tests build: a skeleton model with its root skinned renderer, and part
// bundles for every kind of part, written with the engine's bundle writer under a data folder.
//
//   actor/skel.bundle    model "skel": root SkinnedMeshRenderer (material "body", shader
//                        "Custom/Actor/Kestrin_DyeColor"), skeleton Bip01 ... Head and both hands
//                        with "weapon_r" and "weapon_l"
//   actor/nohand.bundle  the same without "weapon_r"
//   avatar/armour.bundle skinned part, a mesh of two sub-meshes, bones "Bip01 Pelvis", "Bip01 Spine"
//   avatar/hair.bundle   skinned part, one sub-mesh, bone "Bip01 Head"
//   avatar/cape.bundle   skinned part, one sub-mesh, bone "Bip01 Tail" (matches no model bone)
//   avatar/sword.bundle, avatar/lsword.bundle, avatar/back.bundle
//                        rigid parts (MeshRenderer, Animation) placed at (5, 6, 7)
//   avatar/face.bundle, avatar/face2.bundle
//                        faces with the clips "idle" and "smile"
//   avatar/orn.bundle    ornament with OVFaceEmotion tiles "happy" and "sad"
//
// Every dye material starts with the dye colours blue (0, 0, 1, 1); the shader declares the
// dye, add, rim, "_UseGray", "_IsUIActor" and "_Gloss" properties and the passes "Base" and
// "Always".

#include <nlohmann/json.hpp>
#include <string>

namespace ovtest {

inline constexpr const char* AvatarDyeShader = "Custom/Actor/Kestrin_DyeColor";

// The shader object entry of a bundle manifest, under the given name.
nlohmann::json AvatarShaderEntry(const std::string& name = AvatarDyeShader);

// Writes every bundle above below dataDir; false with the reason when one cannot be written.
bool WriteAvatarBundles(const std::string& dataDir, std::string& error);

}  // namespace ovtest
