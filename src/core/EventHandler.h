#pragma once
// The deferred event queue: the one broadcast channel between the managers.
// What is posted during a frame reaches every listener at the start of the
// next main-loop frame, in posting order; listeners pick the types they want.

#include <any>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Delegate.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

enum class GameEventType : std::int32_t {
    Game_Init = 0,
    Game_Login = 1,
    Game_Quit = 2,
    Game_EnterWorld = 3,
    Scene_LoadStart = 4,
    Scene_LoadFinish = 5,
    Floor_LoadFinish = 6,
    Voice = 7,
    VoiceVolume = 8,
    Voxel_FloorDynamicChunk = 9,
    Voxel_FloorDynamicFlag = 10,
    Game_ScreenSizeChanged = 11,
    WeatherChange = 12,
};

// One event. At most one of the two parameters is set, by the posting operation used.
struct EventData {
    GameEventType gameEventType = GameEventType::Game_Init;
    engine::Ref<engine::Object> paramHostObj;  // an engine object, or none
    std::any paramPlainObj;                    // any value, or none (the voice events carry the native text)
};

class EventHandler {
public:
    // The listeners, in the order they were added. Listeners add and remove
    // themselves directly.
    engine::MulticastDelegate<const EventData&> onEvent;

    // Queue an event for the next delivery.
    void PostEvent(GameEventType eventType);
    void PostEvent(GameEventType eventType, engine::Object* param);
    void PostEvent(GameEventType eventType, std::any plainParam);

    // Hands a parameterless event to the listeners at once; nothing is queued.
    void SendEvent(GameEventType eventType);

    // Delivers the pending events: once per main-loop frame, as its first step.
    // Events posted meanwhile (by listeners included) wait for the next call.
    // A listener that throws is logged and skipped; the others still get the
    // event and the rest of the batch is delivered.
    void DoEventUpdate();

    // Events waiting for the next delivery.
    std::size_t PendingCount() const { return m_data.size(); }

protected:
    std::vector<EventData> m_data;  // pending list
    std::vector<EventData> m_bck;   // delivery list, empty between deliveries

private:
    // Calls every listener of the set fixed for this event, each guarded.
    void Deliver(const EventData& data, const char* where);

    bool m_delivering = false;
};
