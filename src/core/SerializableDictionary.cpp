#include "core/SerializableDictionary.h"

#include <string>

#include "engine/core/Ref.h"
#include "engine/scene/Transform.h"

// The client's one stored kind, effect binding names to transforms, built once here.
template class SerializableDictionary<std::string, engine::Ref<engine::Transform>>;
