/*
 * Takes the messages due now and sends each to the named object.
 */
#include "engine/native/NativeDelivery.h"

#include "engine/core/Time.h"
#include "engine/native/NativeSide.h"
#include "engine/scene/GameObject.h"

namespace engine {

int DeliverNativeMessages(std::string_view targetObject) {
    int delivered = 0;
    for (const auto& message : Native().TakeMessages(Time::frameCount())) {
        // Looked up per message, since handling one may remove or replace the target.
        GameObject* target = GameObject::Find(targetObject);
        if (target && target->SendMessage(message.entry, message.text)) ++delivered;
    }
    return delivered;
}

}  // namespace engine
