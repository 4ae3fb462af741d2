#pragma once
// The SDK helper of publisher 105; it behaves as the plain helper.

#include "platform/HostSDKHelper.h"

class HostSDKBrisel : public HostSDKHelper {};
