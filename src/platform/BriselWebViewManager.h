#pragma once
// A publisher channel's web-view component; scenes may carry it. It has no behaviour.

#include "engine/scene/Component.h"

class BriselWebViewManager : public engine::Behaviour {
public:
    BriselWebViewManager() = default;
};
