#include "engine/assets/Font.h"

namespace engine {

std::shared_ptr<Asset> Font::CloneAsset() const {
    auto copy = std::make_shared<Font>(GetName());
    copy->fontNames = fontNames;
    copy->fontSize = fontSize;
    copy->dynamic = dynamic;
    copy->data = data;
    return copy;
}

}  // namespace engine
