#pragma once
// Post-processing.
// Holds the entry points the boot and the main loop call; each does
// nothing until the manager's own work is built.

namespace engine {
class Camera;
}

class OVPostProcessManager {
public:
    static OVPostProcessManager& Instance();
    void Update();

    // Gives a camera the scene's post-processing; the cameras given are counted until the
    // post-processing itself is built.
    void ApplySceneCamera(engine::Camera* camera) {
        if (camera) ++AppliedCameras;
    }
    int AppliedCameras = 0;
};
