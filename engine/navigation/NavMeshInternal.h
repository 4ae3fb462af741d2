#pragma once
// What the navigation files share of the installed Detour mesh: the mesh, its one query object
// and filter, and small helpers over them. Not for use outside engine/navigation.

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include <cstdint>

#include "engine/math/Vector3.h"

namespace engine {
struct OffMeshLinkData;
}

namespace engine::navdetail {

dtNavMesh* Mesh();
dtNavMeshQuery* Query();
// Changes whenever the mesh is replaced, cleared or its polygons or links change, so holders of
// polygon references know to look them up again.
unsigned Version();
void Touch();

// The shared filter set to the area mask (disabled polygons always excluded).
const dtQueryFilter* Filter(int areaMask);

// The polygon nearest to p within the box of the given half-extents, and the nearest point on
// it. False when there is none (or no mesh).
bool Locate(const Vector3& p, float horizontal, float vertical, int areaMask, dtPolyRef& ref, Vector3& onMesh);

// The height of the polygon under p, or of its nearest point; fallback when there is none.
float HeightAt(dtPolyRef ref, const Vector3& p, float fallback);
// The height at p of the polygon ref or of one of its neighbours that p lies over (in x-z) and the
// area mask accepts (disabled polygons never), ref then naming that polygon; false (both
// untouched) when p lies over none of them.
bool HeightOver(dtPolyRef& ref, const Vector3& p, int areaMask, float& height);

// Fills the kind, ends and owner of the link behind a link polygon reference; nothing for
// other references.
void DescribeLink(std::uint64_t ref, OffMeshLinkData& data);

// The polygon across the edge of ref that p (in x-z) lies on, when the filter accepts it; 0
// when there is none.
dtPolyRef NeighbourAcross(dtPolyRef ref, const Vector3& p, const dtQueryFilter* filter);

// Whether the polygon (or link) is disabled, or unknown.
bool IsDisabled(std::uint64_t ref);

// The area of a polygon, -1 for an unknown reference.
int AreaOf(dtPolyRef ref);

}  // namespace engine::navdetail
