/*
 * Chooses the node to animate: the first child, or the object's own node when childless.
 */
#include "voxel/OVVoxelMeshModel.h"

engine::GameObject* OVVoxelMeshModel::animationGameObject() const {
    if (engine::Transform* model = ModelNode()) return model->GetGameObject();
    return gameObject.Get();
}
