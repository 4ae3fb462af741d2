#pragma once
// A navigation link between two points off the mesh (a ladder, a jump): its start and end
// objects, whether it is in use and whether it runs both ways. The ends are references to
// objects of the same tree, so a copy's link leads to the copy's own ends.
//
// While it is active and enabled and has both ends, the mesh carries it as a manual link
// (type 0) of its area, joining the polygons nearest to its ends (within NavMesh::LinkRadius);
// the mesh takes in new, moved and removed links once a frame, before the agents step.
// `activated` only switches the link on and off in place.

#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Transform.h"
#include "engine/ui/ObjectPath.h"

namespace engine {

class OffMeshLink final : public Behaviour {
public:
    OffMeshLink();
    ~OffMeshLink() override;

    bool activated = true;
    bool biDirectional = true;
    int area = 0;  // 0 to 14; another value leaves the link out

    // Every live link, in the order made.
    static const std::vector<OffMeshLink*>& All();

    Transform* startTransform() const { return m_Start.Get(*this); }
    Transform* endTransform() const { return m_End.Get(*this); }
    void SetStartTransform(Transform* t) { m_Start.Set(t); }
    void SetEndTransform(Transform* t) { m_End.Set(t); }

    // The serialised forms: paths from this object.
    void SetStartPath(std::string path) { m_Start.SetPath(std::move(path)); }
    void SetEndPath(std::string path) { m_End.SetPath(std::move(path)); }
    nlohmann::json StartJson() const { return m_Start.ToJson(*this); }
    nlohmann::json EndJson() const { return m_End.ToJson(*this); }

private:
    ObjectPathRef<Transform> m_Start;
    ObjectPathRef<Transform> m_End;
};

}  // namespace engine
