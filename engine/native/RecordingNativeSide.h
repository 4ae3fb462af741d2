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
// (ConvertNativeValue); {"object": "com.x.Y"} is an object of that class (one
// object per answer) and {"bytes": [0..255, ...]} a byte array. An answer with
// "error": "text" instead of "value" makes the matching call fail: it raises
// NativeError with that text. Field reads match answers by the field name in
// "method"; instance calls match by the class of the object called.
// Unknown keys are refused so that a misspelt key does not go unnoticed.
//
// The device has every object the game asks for: an object call with no answer
// gives a new object of the class the caller expects, and the running activity
// (class activityClass()) when it expects kAndroidActivityClass.
//
// Trace line, flushed as written:
//   {"frame": N, "kind": "static"|"call"|"field", "class": "...", "method": "...", "args": [...], "result": ...}
// "class" is the class of the object called for "call" (the activity's own
// class for activity calls) and for instance field reads; null texts and void
// results are written as null, objects as {"object": class, "id": N}, byte
// arrays as {"bytes": [...]}. A call that failed has "error": text and a null result.

#include <cstdint>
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
    // Makes `method` on `className` (any target without one) raise NativeError(error).
    void AddFailure(std::optional<std::string> className, std::string method, std::string error, int fromFrame = 0);
    // A new object of the class, as a script's {"object": ...} answer makes.
    NativeObject NewObject(const std::string& className);
    // The running activity.
    NativeObject Activity() const;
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
    NativeValue CallStaticForObject(const std::string& className, const std::string& method,
                                    const std::vector<NativeValue>& args, const std::string& resultClass) override;
    NativeValue GetStaticFieldObject(const std::string& className, const std::string& field,
                                     const std::string& resultClass) override;
    NativeValue Invoke(const NativeObject& target, const std::string& method, const std::vector<NativeValue>& args,
                       NativeType result) override;
    NativeValue InvokeForObject(const NativeObject& target, const std::string& method,
                                const std::vector<NativeValue>& args, const std::string& resultClass) override;
    NativeValue GetField(const NativeObject& target, const std::string& field, NativeType result) override;
    std::vector<Message> TakeMessages(int frame) override;

    struct Call {
        int frame = 0;
        std::string kind;       // "static", "call" or "field"
        std::string className;  // the class called, or the class of the object called
        std::string method;
        std::vector<NativeValue> args;
        NativeValue result;
        NativeType resultType = NativeType::Void;
        std::int64_t object = 0;  // the object called (0 for static calls and fields)
        std::string error;        // why the call failed; empty when it did not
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
        std::optional<std::string> error;
    };

    struct Request {
        const char* kind;
        const std::string& className;
        const std::string& method;
        const std::vector<NativeValue>& args;
        NativeType result;
        const std::string* resultClass;  // for Object results
        const NativeObject* target;      // for instance calls and fields
    };
    NativeValue Record(const Request& request);
    void InsertMessage(Message message);

    std::string m_ActivityClass;
    std::int64_t m_NextObjectId = 2;  // 1 is the activity
    std::vector<Answer> m_Answers;
    std::deque<Message> m_Messages;  // kept in frame order
    std::vector<Call> m_Calls;
    std::function<int()> m_FrameSource;
    std::ofstream m_Trace;
    mutable std::mutex m_Mutex;
};

}  // namespace engine
