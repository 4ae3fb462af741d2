#include "core/EventHandler.h"

#include <exception>
#include <string>
#include <utility>

#include "core/OVLogManager.h"

void EventHandler::PostEvent(GameEventType eventType) {
    EventData data;
    data.gameEventType = eventType;
    m_data.push_back(std::move(data));
}

void EventHandler::PostEvent(GameEventType eventType, engine::Object* param) {
    EventData data;
    data.gameEventType = eventType;
    data.paramHostObj = engine::Ref<engine::Object>(param);
    m_data.push_back(std::move(data));
}

void EventHandler::PostEvent(GameEventType eventType, std::any plainParam) {
    EventData data;
    data.gameEventType = eventType;
    data.paramPlainObj = std::move(plainParam);
    m_data.push_back(std::move(data));
}

void EventHandler::SendEvent(GameEventType eventType) {
    if (onEvent.Empty()) return;
    EventData data;
    data.gameEventType = eventType;
    Deliver(data, "SendEvent");
}

void EventHandler::DoEventUpdate() {
    // Delivery hands out references into the delivery list; a nested call
    // would swap that list away underneath it.
    if (m_delivering) return;
    std::swap(m_data, m_bck);
    if (onEvent.Empty()) {
        m_bck.clear();
        return;
    }
    // Whatever happens, the batch is handed out at most once and the
    // delivery list is empty afterwards.
    struct DeliveryScope {
        EventHandler& self;
        explicit DeliveryScope(EventHandler& s) : self(s) { self.m_delivering = true; }
        ~DeliveryScope() {
            self.m_bck.clear();
            self.m_delivering = false;
        }
    } scope(*this);
    for (std::size_t i = 0; i < m_bck.size(); ++i) Deliver(m_bck[i], "DoEventUpdate");
}

void EventHandler::Deliver(const EventData& data, const char* where) {
    // The set is read afresh for each event and fixed for it: a listener added
    // or removed meanwhile counts from the next event on.
    const auto listeners = onEvent.Snapshot();
    for (const auto& listener : *listeners) {
        try {
            listener(data);
        } catch (const std::exception& e) {
            OVLogManager::Instance().LogError(std::string("OVEventManager.") + where + " listener exception: {0}",
                                              e.what());
        } catch (...) {
            OVLogManager::Instance().LogError(std::string("OVEventManager.") + where + " listener exception: {0}",
                                              "unknown exception");
        }
    }
}
