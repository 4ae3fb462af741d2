/*
 * Fills the fake screen's single field by a path lookup.
 */
#include "ui/Monouifakescreen.h"

void Monouifakescreen::RegisterUI() { rawimage = engine::Ref<engine::RawImage>(FindUIObjectPath<engine::RawImage>("rawimage")); }
