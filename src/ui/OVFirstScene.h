#pragma once
// The objects the client expects in its first scene, built by code when the scene lacks them
// (the player has no authored scene): the cameras "MainCamera" (tagged MainCamera) and
// "UICamera" (orthographic, drawing only the UI layer over the 3D view), "CameraAttachPoint"
// (with the rig's sound listener; the main camera carries the animation camera clips play on),
// "UI_Hidden", the six canvases "Canvas_" + the canvas type (each with a canvas group and a
// raycaster; the world-space one in world space, the others in front of the UI camera) and an
// event system. Run it before the entry component starts.
//
// Canvas sorting orders, back to front: FakeScreen -10, WorldSpace 0, HUD 10, Windows 20,
// CutScene 30, Topend 40.

class OVFirstScene {
public:
    // Builds, in the active scene, each expected object that no active object of that name
    // stands for yet; answers how many were made.
    static int EnsureBuilt();

    static constexpr int SortingOrder[6] = {20, 0, 30, 10, 40, -10};  // by OVUIManager::CanvasType
};
