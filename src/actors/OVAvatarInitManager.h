#pragma once
// The dye colours a part model's material had when the model was first instantiated, per model
// file (the exact bundle path), so that instances handed out again by the object pool get their
// first colours back. Entries are replaced by a newer instantiation and never removed.

#include <map>
#include <memory>
#include <string>

#include "engine/assets/Material.h"
#include "engine/render/Vector2.h"

struct OVAvatarInit {
    using Color = engine::Material::Vector4;
    engine::Vector2 Offset{0, 0};
    engine::Vector2 Scale{0, 0};
    Color AddColor{0, 0, 0, 0};
    Color ClothColor{0, 0, 0, 0};  // "_DyeColor1"
    Color PantsColor{0, 0, 0, 0};  // "_DyeColor2"
    Color ShoesColor{0, 0, 0, 0};  // "_DyeColor3"
    Color MainColor{0, 0, 0, 0};
    Color SpecularColor{0, 0, 0, 0};
    float Shininess = 0;
};

class OVAvatarInitManager {
public:
    static OVAvatarInitManager& Instance();

    void AddAvatarInit(const std::string& name, std::shared_ptr<OVAvatarInit> avatar);
    // Null for an empty name or one without a record.
    std::shared_ptr<OVAvatarInit> GetAvatarInit(const std::string& name) const;
    std::size_t Count() const { return m_dicAvatars.size(); }

private:
    OVAvatarInitManager() = default;
    std::map<std::string, std::shared_ptr<OVAvatarInit>> m_dicAvatars;
};
