#pragma once
// What would draw an object: its materials and whether it is on. Nothing is drawn.
//
// sharedMaterials are the materials as assigned (often a bundle's own, shared by every copy).
// materials() gives this renderer its own copies: the first call clones each shared material
// once ("<name> (Instance)"), installs the clones as the renderer's materials and answers them;
// later calls answer the same clones, and only a newly assigned material is cloned again. Empty
// slots stay empty.

#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {

class Renderer : public Component {
public:
    bool enabled = true;
    bool receiveShadows = true;
    int shadowCastingMode = 1;  // Off 0, On 1, TwoSided 2, ShadowsOnly 3
    int sortingOrder = 0;

    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return m_Materials; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);
    // The first slot, or null.
    std::shared_ptr<Material> sharedMaterial() const { return m_Materials.empty() ? nullptr : m_Materials[0]; }
    void SetSharedMaterial(std::shared_ptr<Material> material);

    std::vector<std::shared_ptr<Material>> materials();
    // The first slot's own copy, or null.
    std::shared_ptr<Material> material();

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

    // The mesh's name ("" for none) and the bone that bounds the skin.
    std::string sharedMesh;
    Transform* rootBone() const { return m_RootBone.Get(); }
    void SetRootBone(Transform* bone) { m_RootBone = bone; }
    bool updateWhenOffscreen = false;
    int quality = 0;  // Auto 0, Bone1 1, Bone2 2, Bone4 4

private:
    Ref<Transform> m_RootBone;
};

// Registers MeshRenderer and SkinnedMeshRenderer with the component type registry (see
// docs/bundle-format.md for their fields); calling it again does no harm.
void RegisterRendererComponentTypes();

}  // namespace engine
