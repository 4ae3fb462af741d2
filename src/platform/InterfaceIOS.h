#pragma once
// The place reserved for the iOS native calls. The iOS build of this client
// has no native side, so it holds nothing.

class InterfaceIOS {
public:
    InterfaceIOS() = default;
};
