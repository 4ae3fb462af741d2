#pragma once
// What would draw an object: its materials and whether it is on. Nothing is drawn.
//
// sharedMaterials are the materials as assigned (often a bundle's own, shared by every copy).
// materials() gives this renderer its own copies: the first call clones each shared material
// once ("<name> (Instance)"), installs the clones as the renderer's materials and answers them;
// later calls answer the same clones, and only a newly assigned material is cloned again. Empty
// slots stay empty.
//
// A skinned mesh renderer shows a mesh deformed by bones: the mesh (shared, often a bundle's own)
// and the bone transforms in the order of the mesh's bind poses. A bundle names the bones; they
// are bound on first use to the first transforms of those names under the renderer's root object
// (depth first, the root included), so the copies made by Instantiate bind to their own skeleton.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/core/Ref.h"
#include "engine/math/Bounds.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

class Renderer : public Component {
public:
    bool enabled = true;
    bool receiveShadows = true;
    int shadowCastingMode = 1;  // Off 0, On 1, TwoSided 2, ShadowsOnly 3
    int sortingOrder = 0;
    int lightProbeUsage = 1;       // Off 0, BlendProbes 1, UseProxyVolume 2, CustomProvided 4
    int reflectionProbeUsage = 1;  // Off 0, BlendProbes 1, BlendProbesAndSkybox 2, Simple 3
    // The baked light map this renderer reads (an index into LightmapSettings::lightmaps; -1
    // none) and the scale (x, y) and offset (z, w) of its light-map coordinates.
    int lightmapIndex = -1;
    std::array<float, 4> lightmapScaleOffset{1, 1, 0, 0};

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return m_Materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // The first slot, or null.
    std::shared_ptr<Material> sharedMaterial() const { return m_Materials.empty() ? nullptr : m_Materials[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> material);

    std::vector<std::shared_ptr<Material>> materials();
    // The first slot's own copy, or null.
    std::shared_ptr<Material> material();

    // The box the drawn geometry fills, in the object's own space (bundles: "localBounds",
    // {"center": [x, y, z], "size": [x, y, z]}), and that box in world space: the axis-aligned
    // box around its eight corners as the object's transform places them.
    Bounds localBounds;
    Bounds bounds() const;

    // Enabled, alive and on an object active in the hierarchy.
    bool isVisibleInHierarchy() const;

protected:
    Renderer() = default;

private:
    bool IsInstance(const std::shared_ptr<Material>& m) const;

    std::vector<std::shared_ptr<Material>> m_Materials;
    // The copies this renderer made (and installed); a slot holding one is not cloned again.
    std::vector<std::weak_ptr<Material>> m_Instances;
};

class MeshRenderer final : public Renderer {
public:
    MeshRenderer() = default;
};

class Transform;

class SkinnedMeshRenderer final : public Renderer {
public:
    SkinnedMeshRenderer() = default;

    // The mesh's name as the bundle gave it or as the last assigned mesh has it ("" for none).
    std::string sharedMesh;
    // The mesh object; null when none is assigned or the bundle's name found no mesh.
    const std::shared_ptr<Mesh>& GetSharedMesh() const { return m_Mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);

    Transform* rootBone() const { return m_RootBone.Get(); }
    void SetRootBone(Transform* bone) { m_RootBone = bone; }
    bool updateWhenOffscreen = false;
    int quality = 0;  // Auto 0, Bone1 1, Bone2 2, Bone4 4

    // The bones in order (a slot whose transform is gone, or whose name matched none, reads null).
    std::vector<Transform*> bones() const;
    void SetBones(const std::vector<Transform*>& bones);
    // The bones' names in order: a bound bone's own name, else the name it was given.
    std::vector<std::string> boneNames() const;
    int boneCount() const { return static_cast<int>(m_BoneNames.size()); }
    // Bones named but not bound yet (read from a bundle); bound on the next bones().
    void SetBoneNames(std::vector<std::string> names);

private:
    void BindNamedBones() const;

    std::shared_ptr<Mesh> m_Mesh;
    Ref<Transform> m_RootBone;
    mutable std::vector<Ref<Transform>> m_Bones;
    std::vector<std::string> m_BoneNames;
    mutable bool m_BonesBound = true;
};

// Registers MeshRenderer and SkinnedMeshRenderer with the component type registry (see
// docs/bundle-format.md for their fields); calling it again does no harm.
void RegisterRendererComponentTypes();

}  // namespace engine
