#pragma once
// Shows a named icon sprite in the image of its node on its first frame, through the node's UI
// object (added when missing); the image stays hidden until a sprite is there.

#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace engine {
class Image;
}
class OVUIObject;

class UIIconLoader : public engine::Behaviour {
public:
    static constexpr const char* TypeName = "UIIconLoader";
    std::string uiiconfile;
    void Start() override;

private:
    engine::Ref<engine::Image> m_image;
    engine::Ref<OVUIObject> m_uiobject;
};
