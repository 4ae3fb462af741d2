#include "voxel/OVVoxelEdit.h"

OVVoxelEdit& OVVoxelEdit::Instance() {
    static OVVoxelEdit s_instance;
    return s_instance;
}

void OVVoxelEdit::Update() { }

void OVVoxelEdit::OnScreenClick(const engine::Vector2&) {}

void OVVoxelEdit::OnFingerMove(const engine::Finger&) {}
