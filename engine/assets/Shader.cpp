#include "engine/assets/Shader.h"

#include "engine/assets/AssetStore.h"

namespace engine {

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
    for (auto& a : AssetStore::All())
        if (a->GetName() == name)
            if (auto s = std::dynamic_pointer_cast<Shader>(a)) return s;
    return nullptr;
}

}  // namespace engine
