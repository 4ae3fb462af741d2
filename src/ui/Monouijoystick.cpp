/*
 * Binds both images by paths through group_touchzone, then the zone itself as a RectTransform; no
 * lookup depends on another.
 */
#include "ui/Monouijoystick.h"

void Monouijoystick::RegisterUI() {
    image_background = engine::Ref<engine::Image>(FindUIObjectPath<engine::Image>("group_touchzone/image_background"));
    image_joystick = engine::Ref<engine::Image>(FindUIObjectPath<engine::Image>("group_touchzone/image_joystick"));
    group_touchzone = engine::Ref<engine::RectTransform>(FindUIObjectPath<engine::RectTransform>("group_touchzone"));
}
