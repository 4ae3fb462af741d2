/*
 * The shared queue is built at the first Instance call.
 */
#include "core/OVEventManager.h"

OVEventManager& OVEventManager::Instance() {
    static OVEventManager s_instance;
    return s_instance;
}
