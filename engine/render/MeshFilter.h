#pragma once
// The mesh a renderer on the same object shows. sharedMesh is the mesh as assigned (often a
// bundle's own, shared by every copy of a template); mesh() gives this filter its own copy: the
// first call clones the shared mesh once ("<name> Instance"), installs the clone and answers it,
// later calls answer the same clone until another mesh is assigned. A bundle names the mesh by
// reference or by name; a name that finds no mesh is kept as the name.

#include <memory>
#include <string>

#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

class MeshFilter final : public Component {
public:
    MeshFilter() = default;

    // The mesh's name as the bundle gave it or as the last assigned mesh has it ("" for none).
    std::string sharedMeshName;

    const std::shared_ptr<Mesh>& sharedMesh() const { return m_Mesh; }
    void SetSharedMesh(std::shared_ptr<Mesh> mesh);

    // This filter's own copy of its mesh (null without one).
    std::shared_ptr<Mesh> mesh();
    // Installs a mesh as this filter's own: mesh() answers it without copying.
    void SetMesh(std::shared_ptr<Mesh> mesh);

private:
    std::shared_ptr<Mesh> m_Mesh;
    bool m_Own = false;
};

// Registers MeshFilter with the component type registry (docs/bundle-format.md); calling it again
// does no harm. RegisterRendererComponentTypes calls it.
void RegisterMeshFilterComponentType();

}  // namespace engine
