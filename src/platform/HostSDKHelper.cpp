#include "platform/HostSDKHelper.h"

void HostSDKHelper::InitHostSDKHelper() { }
