#pragma once
// Post-processing as state: a profile holds the settings of each effect it has (depth of
// field, bloom, ambient occlusion; an effect the profile lacks is absent, not off), and a volume
// applies a profile. A volume's `sharedProfile` is the asset it was given; `profile()` is the
// volume's own copy, cloned from the shared one on first use, so changing it touches no other
// volume. Each effect's settings also carry `active`: whether the settings take part at all
// (the game switches an effect off there, leaving its parameters as they are).
//
// A camera takes part through its `PostProcessLayer`: initialised with the shared resources
// asset (a bundle object of kind "postprocessresources"), it looks at the volumes on the layers
// of `volumeLayer` from the position of `volumeTrigger`. Nothing is rendered.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "engine/render/Color.h"
#include "engine/scene/Component.h"

namespace engine {

enum class KernelSize { Small = 0, Medium = 1, Large = 2, VeryLarge = 3 };

struct DepthOfField {
    bool active = true;
    bool enabled = false;
    float focusDistance = 10;
    float aperture = 5.6f;
    float focalLength = 50;
    KernelSize kernelSize = KernelSize::Medium;
};

struct Bloom {
    bool active = true;
    bool enabled = false;
    float intensity = 0;
    float threshold = 1;
    float softKnee = 0.5f;
    Color color = Color::White();
};

struct AmbientOcclusion {
    bool active = true;
    bool enabled = false;
    float intensity = 0;
    float thicknessModifier = 1;
    Color color = Color::White();
};

class PostProcessProfile final : public Asset {
public:
    explicit PostProcessProfile(std::string name = {}) : Asset(std::move(name)) {}

    std::optional<DepthOfField> depthOfField;
    std::optional<Bloom> bloom;
    std::optional<AmbientOcclusion> ambientOcclusion;

    // {"depthOfField": {...}, "bloom": {...}, "ambientOcclusion": {...}}; a present key adds the
    // effect, its fields default as above. False with the fault for a wrong form.
    static bool FromJson(const nlohmann::json& entry, PostProcessProfile& out, std::string& error);
    nlohmann::json ToJson() const;

protected:
    std::shared_ptr<Asset> CloneAsset() const override;
};

class PostProcessVolume : public Behaviour {
public:
    std::shared_ptr<PostProcessProfile> sharedProfile;
    bool isGlobal = true;
    float weight = 1;
    float priority = 0;

    // The volume's own profile: a copy of the shared one made on first use (an empty profile
    // when there is none).
    PostProcessProfile* profile();
    bool HasInstantiatedProfile() const { return m_Profile != nullptr; }
    const PostProcessProfile* ownProfile() const { return m_Profile.get(); }

private:
    std::shared_ptr<PostProcessProfile> m_Profile;
};

// The shaders and textures every post-processing layer is set up with; only its identity matters
// here.
class PostProcessResources final : public Asset {
public:
    explicit PostProcessResources(std::string name = {}) : Asset(std::move(name)) {}

protected:
    std::shared_ptr<Asset> CloneAsset() const override { return std::make_shared<PostProcessResources>(GetName()); }
};

class Transform;

// A camera's part in post-processing; sits on the camera's object.
class PostProcessLayer final : public Behaviour {
public:
    // Layers whose volumes this camera blends, one bit per layer.
    int volumeLayer = 0;
    // Where the camera stands for local volumes (usually its own transform).
    Ref<Transform> volumeTrigger;

    void Init(std::shared_ptr<PostProcessResources> resources) { m_Resources = std::move(resources); }
    const std::shared_ptr<PostProcessResources>& resources() const { return m_Resources; }

private:
    std::shared_ptr<PostProcessResources> m_Resources;
};

// Registers the "postprocessprofile" and "postprocessresources" bundle kinds and the
// "PostProcessVolume" and "PostProcessLayer" components.
void RegisterPostProcessTypes();

}  // namespace engine
