#pragma once
// The half-second fade of scenery that gets out of the player's way: the occluders between the
// camera and the player (scene/OVAutoHideObject) and the roofs over the player (a voxel object
// of design type HIDEBYACTOR) share it.
//
// Hiding switches each renderer's material from its scene shader to the shader's "_Alpha" twin
// (sorting order 2) and fades "_Alpha" from 1 to 0 over 0.5 s of game clock; a renderer whose
// shader has no twin is switched off at once. Showing fades the twins back to 1 and then returns
// them to their base shaders at sorting order 0, switching a renderer without a twin back on at
// once. A change during a fade reverses it from the opacity reached. A fade keeps an explicit
// running flag, so a fade that starts at game time 0 runs like any other.

#include <memory>
#include <vector>

#include "engine/assets/Material.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"

class OVRenderFade {
public:
    static constexpr float RenderAlphaDuration = 0.5f;
    static constexpr int FadeSortingOrder = 2;

    // Starts a fade toward show over the renderers (dead ones skipped); nothing when show is the
    // current state. True when a fade started.
    bool SetShow(bool show, const std::vector<engine::Renderer*>& renderers);
    // The fade's step for this frame. True in the frame a fade-in ends.
    bool UpdateAlpha();

    bool IsShow() const { return m_Show; }
    bool IsRunning() const { return m_Running; }
    float StartTime() const { return m_StartTime; }
    const std::vector<std::shared_ptr<engine::Material>>& Materials() const { return m_Materials; }

private:
    void SetAlpha(float alpha);

    bool m_Show = true;
    bool m_Running = false;
    float m_StartTime = 0;
    std::vector<std::shared_ptr<engine::Material>> m_Materials;
    std::vector<engine::Ref<engine::Renderer>> m_Renderers;
};
