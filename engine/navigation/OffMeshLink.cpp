#include "engine/navigation/OffMeshLink.h"

// The link's registration sits with the obstacle's (NavMeshObstacle.cpp), in one table.
