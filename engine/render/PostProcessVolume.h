#pragma once
// Post-processing as state: a profile holds the settings of each effect it has (depth of
// field, bloom, ambient occlusion; an effect the profile lacks is absent, not off), and a volume
// applies a profile. A volume's `sharedProfile` is the asset it was given; `profile()` is the
// volume's own copy, cloned from the shared one on first use, so changing it touches no other
// volume. Nothing is rendered.

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/assets/Asset.h"
#include "engine/render/Color.h"
#include "engine/scene/Component.h"

namespace engine {

enum class KernelSize { Small = 0, Medium = 1, Large = 2, VeryLarge = 3 };

struct DepthOfField {
    bool enabled = false;
    float focusDistance = 10;
    float aperture = 5.6f;
    float focalLength = 50;
    KernelSize kernelSize = KernelSize::Medium;
};

struct Bloom {
    bool enabled = false;
    float intensity = 0;
    float threshold = 1;
    float softKnee = 0.5f;
    Color color = Color::White();
};

struct AmbientOcclusion {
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

private:
    std::shared_ptr<PostProcessProfile> m_Profile;
};

// Registers the "postprocessprofile" bundle kind and the "PostProcessVolume" component.
void RegisterPostProcessTypes();

}  // namespace engine
