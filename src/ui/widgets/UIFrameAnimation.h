#pragma once
// Plays a sprite sequence on the image of its object. LoadSprites(atlas, name) loads
// "ui/{atlas}.bundle" and takes every sprite whose name contains the name, in ordinal name order.
// Each frame shows for its duration (the per-frame list, else SecPerFrame); the leftover time is
// carried into the next frame so timing does not drift, and at most one frame advances per
// rendered frame. A duration list shorter than the frames repeats its last value. While loaded
// the component holds one reference on its bundle.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "resources/AssetTypes.h"

namespace engine {
class Image;
}

class UIFrameAnimation : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIFrameAnimation";
    ~UIFrameAnimation() override;

    std::string AtlasName;
    std::string SpriteName;
    float SecPerFrame = 1.0f;
    std::vector<float> frameTimes;  // optional per-frame durations
    bool useNativeSize = false;
    std::string fileName;  // the bundle the frames come from

    void LoadSprites(const std::string& atlas, const std::string& name);
    void UnloadSprites();
    void SetUseNativeSize(bool flag);
    // Frames given directly (designer data): they play without any load.
    void SetFrames(std::vector<std::shared_ptr<engine::Sprite>> frames);

    const std::vector<std::shared_ptr<engine::Sprite>>& frames() const { return m_listSprites; }
    int currentFrame() const {
        return m_listSprites.empty() ? 0 : m_spriteIndex % static_cast<int>(m_listSprites.size());
    }
    bool loaded() const { return m_loaded; }
    std::uint32_t taskId() const { return m_taskID; }

    void Start() override;
    void Update() override;
    void OnDestroy() override { Detach(); }
    // The process is going down: the bundle reference goes back now, while the asset manager
    // is still there; scene objects are destroyed after it at exit, so the destructor would find
    // it gone.
    void OnApplicationQuit() override { Detach(); }

private:
    engine::Image* TheImage();
    float DurationAt(int index) const;
    void OnLoaded(const AssetObjects& objs);
    void ShowFrame();
    void Detach();

    engine::Ref<engine::Image> m_image;
    std::vector<std::shared_ptr<engine::Sprite>> m_listSprites;
    bool m_loaded = false;
    bool m_holdsBundle = false;
    int m_spriteIndex = 0;
    float m_duration = 0;
    std::uint32_t m_taskID = 0;
    LoadMultiAction m_OnLoaded;
};
