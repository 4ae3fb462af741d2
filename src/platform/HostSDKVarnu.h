#pragma once
// The SDK helper of publisher 107; it behaves as the plain helper.

#include "platform/HostSDKHelper.h"

class HostSDKVarnu : public HostSDKHelper {};
