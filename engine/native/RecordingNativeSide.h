#pragma once
// A native side that plays the phone from a script: calls are answered from a
// table of answers, timed messages are handed out on their frame, and every
// call is kept (and, with a trace open, written as one JSON line) so that a
// test or a user can see exactly what the game asked of the native side.
//
// Script (JSON):
//   {"answers":  [{"class": "...", "method": "...", "value": V, "from_frame": N}],
//    "messages": [{"frame": N, "entry": "OnMessage"|"OnEventFromSdk", "text": "..."}]}
// An answer without "class" (or with a null one) matches any target; without
// "from_frame" it holds from the start. Among the answers whose from_frame has
// been reached, the last one listed wins. "value" may be a boolean, number,
// text or null and is converted to the type the caller asks for
// (ConvertNativeValue). Field reads match answers by the field name in "method".
// Unknown keys are refused so that a misspelt key does not go unnoticed.
//
// Trace line, flushed as written:
//   {"frame": N, "kind": "static"|"call"|"field", "class": "...", "method": "...", "args": [...], "result": ...}
// "class" is the activity's own class for activity calls; null texts and void
// results are written as null.

#include <deque>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/native/NativeSide.h"

namespace engine {

class RecordingNativeSide : public NativeSide {
public:
    static constexpr const char* DefaultActivityClass = "com.orvane.game.MainActivity";

    explicit RecordingNativeSide(std::string activityClass = DefaultActivityClass);
    ~RecordingNativeSide() override;

    // Adds the script's answers and messages to those already held. On an error
    // nothing is added and `error` names what is wrong (e.g. "answers[2]: missing \"method\"").
    bool LoadScript(const std::string& jsonText, std::string* error);
    bool LoadScriptFile(const std::string& path, std::string* error);

    // An answer for `method` on `className`, or on any target without a className.
    void AddAnswer(std::optional<std::string> className, std::string method, NativeValue value, int fromFrame = 0);
    void AddMessage(int frame, std::string entry, std::string text);

    // Where the "frame" of calls comes from (the engine's frame count); 0 without one.
    void SetFrameSource(std::function<int()> source);

    // Starts writing the trace to `path` (truncated), replacing any trace open before.
    bool OpenTrace(const std::string& path, std::string* error);
    void CloseTrace();

    NativeValue CallStatic(const std::string& className, const std::string& method,
                           const std::vector<NativeValue>& args, NativeType result) override;
    NativeValue CallActivity(const std::string& method, const std::vector<NativeValue>& args,
                             NativeType result) override;
    NativeValue GetStaticField(const std::string& className, const std::string& field, NativeType result) override;
    std::vector<Message> TakeMessages(int frame) override;

    struct Call {
        int frame = 0;
        std::string kind;  // "static", "call" or "field"
        std::string className;
        std::string method;
        std::vector<NativeValue> args;
        NativeValue result;
    };
    // Every call made, in order.
    const std::vector<Call>& Calls() const;
    void ClearCalls();

    const std::string& activityClass() const { return m_ActivityClass; }
    // Messages not yet handed out.
    std::size_t PendingMessageCount() const;

private:
    struct Answer {
        std::optional<std::string> className;
        std::string method;
        NativeValue value;
        int fromFrame = 0;
    };

    NativeValue Record(const char* kind, const std::string& className, const std::string& method,
                       const std::vector<NativeValue>& args, NativeType result);
    void InsertMessage(Message message);

    std::string m_ActivityClass;
    std::vector<Answer> m_Answers;
    std::deque<Message> m_Messages;  // kept in frame order
    std::vector<Call> m_Calls;
    std::function<int()> m_FrameSource;
    std::ofstream m_Trace;
    mutable std::mutex m_Mutex;
};

}  // namespace engine
