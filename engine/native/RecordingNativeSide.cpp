/*
 * Plays the phone for the engine from stored answers and timed messages. Calls and field reads are
 * packed into a Request and meet in Record, which finds the frame, picks an answer, keeps the
 * call, writes the trace line and then returns or throws. Scripts and direct additions feed the
 * same answer list and message queue, so the two can be mixed and later additions take precedence
 * among answers. One mutex guards this shared state. It is not recursive, so helpers that run
 * while it is held must not lock it again.
 */
#include "engine/native/RecordingNativeSide.h"

#include "engine/core/ScriptFile.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <utility>

namespace engine {

using scriptfile::CheckKeys;
using scriptfile::Quoted;

namespace {

using nlohmann::json;

// Turns a bridge value into the form used for trace lines. Bytes written here can be read back by
// FromJson, but objects cannot: they carry an "id" beside "object", and FromJson accepts only a
// single key.
nlohmann::ordered_json ToJson(const NativeValue& value) {
    using ojson = nlohmann::ordered_json;
    return std::visit(
        [](const auto& v) -> ojson {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::monostate>) {
                return nullptr;
            } else if constexpr (std::is_same_v<V, NativeBytes>) {
                return ojson{{"bytes", v}};
            } else if constexpr (std::is_same_v<V, NativeObject>) {
                // A null object is written like a null text, so the trace does not tell the two
                // apart.
                if (v.IsNull()) return nullptr;
                return ojson{{"object", v.className}, {"id", v.id}};
            } else {
                // A float is widened to double first, so 0.1f appears as 0.10000000149011612.
                return v;  // a NaN or infinity is written as null by the JSON writer
            }
        },
        value);
}

// A script value as a bridge value; false when the JSON kind has no bridge equivalent.
bool FromJson(const json& j, NativeValue& out) {
    if (j.is_null()) {
        out = std::monostate{};
    } else if (j.is_boolean()) {
        out = j.get<bool>();
    } else if (j.is_number_unsigned()) {
        // This test comes before the general integer one because the JSON library counts unsigned
        // numbers as integers too. Values up to 9223372036854775807 stay exact as int64;
        // 9223372036854775808 and above become doubles, which may round.
        const auto u = j.get<std::uint64_t>();
        if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            out = static_cast<std::int64_t>(u);
        else
            out = static_cast<double>(u);
    } else if (j.is_number_integer()) {
        // For parsed text, only integers written with a minus sign get this far.
        out = j.get<std::int64_t>();
    } else if (j.is_number_float()) {
        out = j.get<double>();
    } else if (j.is_string()) {
        out = j.get<std::string>();
    } else if (j.is_object() && j.size() == 1 && j.contains("object") && j.at("object").is_string()) {
        // The id is given when the answer is stored.
        out = NativeObject{0, j.at("object").get<std::string>()};
    } else if (j.is_object() && j.size() == 1 && j.contains("bytes") && j.at("bytes").is_array()) {
        // Collected in a local, so a bad element leaves the output untouched.
        NativeBytes bytes;
        for (const json& b : j.at("bytes")) {
            // Takes 0 to 255 and refuses 256, -1 and 1.0, the last because it is a float. An
            // unsigned number too big for int64 reads back as negative and is refused as well.
            if (!b.is_number_integer() || b.get<std::int64_t>() < 0 || b.get<std::int64_t>() > 255) return false;
            bytes.push_back(static_cast<std::uint8_t>(b.get<std::int64_t>()));
        }
        out = std::move(bytes);
    } else {
        return false;
    }
    return true;
}


// Checks that an entry object only holds the keys it may hold.

bool ReadFrame(const json& entry, const char* key, const std::string& where, int& out, std::string& error) {
    // The key must be present, since at() throws on a missing one; callers test for it first.
    const json& value = entry.at(key);
    // Unsigned numbers are compared as unsigned, so a huge one cannot wrap into range before the
    // check. 2147483647 passes, 2147483648 is refused, and negative frames down to the int minimum
    // are accepted.
    if (!value.is_number_integer() ||
        (value.is_number_unsigned() &&
         value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) ||
        (!value.is_number_unsigned() && (value.get<std::int64_t>() < std::numeric_limits<int>::min() ||
                                         value.get<std::int64_t>() > std::numeric_limits<int>::max()))) {
        error = where + ": " + Quoted(key) + " must be an integer frame number";
        return false;
    }
    out = static_cast<int>(value.get<std::int64_t>());
    return true;
}

// Reports a missing key and a value of the wrong kind as different errors. JSON null counts as the
// wrong kind, so a caller that allows null has to handle it beforehand.
bool ReadString(const json& entry, const char* key, const std::string& where, std::string& out, std::string& error) {
    if (!entry.contains(key)) {
        error = where + ": missing " + Quoted(key);
        return false;
    }
    const json& value = entry.at(key);
    if (!value.is_string()) {
        error = where + ": " + Quoted(key) + " must be a string";
        return false;
    }
    out = value.get<std::string>();
    return true;
}

}  // namespace

RecordingNativeSide::RecordingNativeSide(std::string activityClass) : m_ActivityClass(std::move(activityClass)) {}

RecordingNativeSide::~RecordingNativeSide() = default;

// Works in two phases: the whole text is checked into local lists without the lock, and only then
// is everything stored under it. Returning early from the first phase is what keeps a faulty
// script from being half applied.
bool RecordingNativeSide::LoadScript(const std::string& jsonText, std::string* error) {
    std::string message;
    const auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };

    const std::optional<json> parsed = scriptfile::ParseObject(jsonText, message);
    if (!parsed) return fail(message);
    const json& doc = *parsed;
    if (!CheckKeys(doc, {"answers", "messages"}, "script", message)) return fail(message);

    std::vector<Answer> answers;
    if (doc.contains("answers")) {
        const json& list = doc.at("answers");
        if (!list.is_array()) return fail("\"answers\" must be an array");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = "answers[" + std::to_string(i) + "]";
            const json& entry = list.at(i);
            if (!entry.is_object()) return fail(where + " must be an object");
            if (!CheckKeys(entry, {"class", "method", "value", "error", "from_frame"}, where, message))
                return fail(message);
            Answer answer;
            // A null class is sorted out here because ReadString would refuse it; className then
            // stays unset, which Record takes as a match for any class.
            if (entry.contains("class") && !entry.at("class").is_null()) {
                std::string className;
                if (!ReadString(entry, "class", where, className, message)) return fail(message);
                answer.className = std::move(className);
            }
            if (!ReadString(entry, "method", where, answer.method, message)) return fail(message);
            if (entry.contains("value") && entry.contains("error"))
                return fail(where + ": give either \"value\" or \"error\", not both");
            if (entry.contains("error")) {
                std::string text;
                if (!ReadString(entry, "error", where, text, message)) return fail(message);
                answer.error = std::move(text);
            } else {
                // The key itself is required: "value": null is a valid answer, while leaving the
                // key out is an error.
                if (!entry.contains("value")) return fail(where + ": missing \"value\"");
                if (!FromJson(entry.at("value"), answer.value))
                    return fail(where +
                                ": \"value\" must be a boolean, number, string, null, {\"object\": class} or "
                                "{\"bytes\": [...]}");
            }
            // Without the key, fromFrame keeps its default of 0.
            if (entry.contains("from_frame") && !ReadFrame(entry, "from_frame", where, answer.fromFrame, message))
                return fail(message);
            answers.push_back(std::move(answer));
        }
    }

    std::vector<Message> messages;
    if (doc.contains("messages")) {
        const json& list = doc.at("messages");
        if (!list.is_array()) return fail("\"messages\" must be an array");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string where = "messages[" + std::to_string(i) + "]";
            const json& entry = list.at(i);
            if (!entry.is_object()) return fail(where + " must be an object");
            if (!CheckKeys(entry, {"frame", "entry", "text"}, where, message)) return fail(message);
            Message m;
            if (!entry.contains("frame")) return fail(where + ": missing \"frame\"");
            if (!ReadFrame(entry, "frame", where, m.frame, message)) return fail(message);
            if (!ReadString(entry, "entry", where, m.entry, message)) return fail(message);
            if (m.entry != "OnMessage" && m.entry != "OnEventFromSdk")
                return fail(where + ": \"entry\" must be \"OnMessage\" or \"OnEventFromSdk\"");
            if (!ReadString(entry, "text", where, m.text, message)) return fail(message);
            messages.push_back(std::move(m));
        }
    }

    // Object ids are given out only now, so a refused script uses none up. On a fresh device, a
    // script with two object answers gets ids 2 and 3, and each answer then returns its same
    // object on every match. Appending after the existing answers lets a later script override an
    // earlier one.
    std::lock_guard lock(m_Mutex);
    for (auto& answer : answers) {
        if (auto* object = std::get_if<NativeObject>(&answer.value); object && object->id == 0)
            object->id = m_NextObjectId++;
        m_Answers.push_back(std::move(answer));
    }
    for (auto& m : messages) InsertMessage(std::move(m));
    return true;
}

// Passes LoadScript as the callback, so text from a file meets the same checks and is stored in
// the same all-or-nothing way.
bool RecordingNativeSide::LoadScriptFile(const std::string& path, std::string* error) {
    return scriptfile::LoadFile(
        path, "native script", [this](const std::string& text, std::string* e) { return LoadScript(text, e); }, error);
}

// Stores the value as given. Unlike a script's object answer, an object with id 0 gets no id here
// and stays null, so take objects from NewObject or Activity.
void RecordingNativeSide::AddAnswer(std::optional<std::string> className, std::string method, NativeValue value,
                                    int fromFrame) {
    std::lock_guard lock(m_Mutex);
    m_Answers.push_back(Answer{std::move(className), std::move(method), std::move(value), fromFrame, std::nullopt});
}

// Failures share the list with ordinary answers, so a later AddAnswer for the same method can end
// a failure, and the other way round.
void RecordingNativeSide::AddFailure(std::optional<std::string> className, std::string method, std::string error,
                                     int fromFrame) {
    std::lock_guard lock(m_Mutex);
    Answer answer;
    answer.className = std::move(className);
    answer.method = std::move(method);
    answer.fromFrame = fromFrame;
    answer.error = std::move(error);
    m_Answers.push_back(std::move(answer));
}

// Draws from the same counter as script answers and made-up results, so their ids do not collide.
NativeObject RecordingNativeSide::NewObject(const std::string& className) {
    std::lock_guard lock(m_Mutex);
    return NativeObject{m_NextObjectId++, className};
}

// Built afresh each time, yet the results compare equal because id and class are the same. It must
// not take the lock: Record calls it while holding the mutex.
NativeObject RecordingNativeSide::Activity() const { return NativeObject{1, m_ActivityClass}; }

void RecordingNativeSide::AddMessage(int frame, std::string entry, std::string text) {
    std::lock_guard lock(m_Mutex);
    InsertMessage(Message{frame, std::move(entry), std::move(text)});
}

// The caller must hold the mutex. The queue has to stay sorted, both for the binary search and
// because TakeMessages looks only at the front. With frames 2, 5, 5, 9 queued, a new message for 5
// goes just before 9.
void RecordingNativeSide::InsertMessage(Message message) {
    // After every message of the same or an earlier frame, so ties keep their order.
    const auto at = std::upper_bound(m_Messages.begin(), m_Messages.end(), message.frame,
                                     [](int frame, const Message& m) { return frame < m.frame; });
    m_Messages.insert(at, std::move(message));
}

// An empty function is allowed and makes calls count as frame 0 again.
void RecordingNativeSide::SetFrameSource(std::function<int()> source) {
    std::lock_guard lock(m_Mutex);
    m_FrameSource = std::move(source);
}

// The previous trace is closed before the new file is tried, so a failed open leaves tracing off
// rather than going on in the old file.
bool RecordingNativeSide::OpenTrace(const std::string& path, std::string* error) {
    std::lock_guard lock(m_Mutex);
    if (m_Trace.is_open()) m_Trace.close();
    m_Trace.clear();
    // Binary mode keeps line ends as a single newline on every platform.
    m_Trace.open(path, std::ios::binary | std::ios::trunc);
    if (!m_Trace) {
        m_Trace.close();
        if (error) *error = "cannot open native trace \"" + path + "\"";
        return false;
    }
    return true;
}

void RecordingNativeSide::CloseTrace() {
    std::lock_guard lock(m_Mutex);
    if (m_Trace.is_open()) m_Trace.close();
}

namespace {
// Lives outside the calls because Request holds only a pointer to the class name.
const std::string kPlainObjectClass = "java.lang.Object";
}  // namespace

NativeValue RecordingNativeSide::CallStatic(const std::string& className, const std::string& method,
                                            const std::vector<NativeValue>& args, NativeType result) {
    return Record({"static", className, method, args, result, &kPlainObjectClass, nullptr});
}

// The local activity must outlive Record, as the Request refers to both its class name and its
// address. Answers match on the concrete activity class given to the constructor, not on
// kAndroidActivityClass.
NativeValue RecordingNativeSide::CallActivity(const std::string& method, const std::vector<NativeValue>& args,
                                              NativeType result) {
    const NativeObject activity = Activity();
    return Record({"call", activity.className, method, args, result, &kPlainObjectClass, &activity});
}

// Matching ignores the kind of request, so an answer stored for a method also serves a field of
// the same name on that class.
NativeValue RecordingNativeSide::GetStaticField(const std::string& className, const std::string& field,
                                                NativeType result) {
    static const std::vector<NativeValue> kNoArgs;
    return Record({"field", className, field, kNoArgs, result, &kPlainObjectClass, nullptr});
}

// The expected class matters only when no answer matches; an object from an answer keeps its own
// class even if it differs.
NativeValue RecordingNativeSide::CallStaticForObject(const std::string& className, const std::string& method,
                                                     const std::vector<NativeValue>& args,
                                                     const std::string& resultClass) {
    return Record({"static", className, method, args, NativeType::Object, &resultClass, nullptr});
}

NativeValue RecordingNativeSide::GetStaticFieldObject(const std::string& className, const std::string& field,
                                                      const std::string& resultClass) {
    static const std::vector<NativeValue> kNoArgs;
    return Record({"field", className, field, kNoArgs, NativeType::Object, &resultClass, nullptr});
}

// A null target is not refused here but in Record, so the attempt is still kept and traced before
// the error is raised.
NativeValue RecordingNativeSide::Invoke(const NativeObject& target, const std::string& method,
                                        const std::vector<NativeValue>& args, NativeType result) {
    return Record({"call", target.className, method, args, result, &kPlainObjectClass, &target});
}

NativeValue RecordingNativeSide::InvokeForObject(const NativeObject& target, const std::string& method,
                                                 const std::vector<NativeValue>& args, const std::string& resultClass) {
    return Record({"call", target.className, method, args, NativeType::Object, &resultClass, &target});
}

NativeValue RecordingNativeSide::GetField(const NativeObject& target, const std::string& field, NativeType result) {
    static const std::vector<NativeValue> kNoArgs;
    return Record({"field", target.className, field, kNoArgs, result, &kPlainObjectClass, &target});
}

// Failures are thrown only at the very end, after the call has been stored and traced, so a failed
// call leaves the same evidence as a successful one.
NativeValue RecordingNativeSide::Record(const Request& request) {
    std::function<int()> source;
    {
        // The source is copied under the lock and run after its release; a source that calls back
        // into this object would otherwise deadlock.
        std::lock_guard lock(m_Mutex);
        source = m_FrameSource;
    }
    // Read outside the lock: the source may be any engine code.
    const int frame = source ? source() : 0;

    // Held until the function ends, so the call list and the trace receive calls in the same
    // order. Calls from several threads may still be stored with frames out of order, since the
    // frame was read earlier.
    std::lock_guard lock(m_Mutex);
    NativeValue value = NeutralNativeValue(request.result);
    std::string error;
    bool answered = false;
    // A null target fails before the answers are searched, so even a matching answer cannot rescue
    // the call.
    if (request.target && request.target->IsNull()) {
        error = "null object: cannot call " + request.method;
    } else {
        // Searching from the back makes the latest addition win, whether or not it names a class.
        // Say an answer of 1 for any class is followed by 2 for class X from frame 10: X gets 1 at
        // frame 9 and 2 at frame 10, while other classes go on getting 1. Added in the opposite
        // order, the general answer would hide the one for X.
        for (auto it = m_Answers.rbegin(); it != m_Answers.rend(); ++it) {
            if (it->method != request.method || it->fromFrame > frame) continue;
            if (it->className && *it->className != request.className) continue;
            if (it->error) {
                error = *it->error;
            } else {
                // Converting at call time lets one stored answer serve callers of different types:
                // 3.9 gives 3 to an Int call and 3.9 to a Double call.
                value = ConvertNativeValue(it->value, request.result);
            }
            // Set even when the value came out null, so a scripted null object is not replaced by
            // a made-up one below.
            answered = true;
            break;
        }
        if (!answered && request.result == NativeType::Object) {
            // Every object the game asks for exists on this device.
            const std::string& cls = request.resultClass ? *request.resultClass : kPlainObjectClass;
            // The counter is used directly because NewObject would lock the mutex again. Two
            // unanswered calls give two different objects, whereas requests for
            // kAndroidActivityClass share the activity with id 1.
            value = cls == kAndroidActivityClass ? Activity() : NativeObject{m_NextObjectId++, cls};
        }
    }
    // A failed call is recorded with null instead of the neutral value, so an Int failure does not
    // look like an answer of 0.
    if (!error.empty()) value = std::monostate{};

    // The target's id is kept here but not in the trace line, so only this list tells apart calls
    // on two objects of one class.
    m_Calls.push_back(Call{frame, request.kind, request.className, request.method, request.args, value, request.result,
                           request.target ? request.target->id : 0, error});

    if (m_Trace.is_open()) {
        // Ordered so that the keys read in the documented order.
        nlohmann::ordered_json jargs = nlohmann::ordered_json::array();
        for (const auto& arg : request.args) jargs.push_back(nlohmann::ordered_json(ToJson(arg)));
        nlohmann::ordered_json line = {
            {"frame", frame},           {"kind", request.kind}, {"class", request.className},
            {"method", request.method}, {"args", jargs},        {"result", nlohmann::ordered_json(ToJson(value))}};
        if (!error.empty()) line["error"] = error;
        // Bytes that are not UTF-8 are written as U+FFFD rather than failing the call.
        m_Trace << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
        // Pushes the line out at once, so the file already shows this call if the program stops
        // right after it.
        m_Trace.flush();
    }
    if (!error.empty()) throw NativeError(error);
    return value;
}

// Removes what it returns, so asking again for the same frame gives nothing new. With messages at
// 3, 5 and 8, frame 5 yields the first two and leaves the last. Skipped frames lose nothing, as
// overdue messages come with the next request.
std::vector<NativeSide::Message> RecordingNativeSide::TakeMessages(int frame) {
    std::lock_guard lock(m_Mutex);
    std::vector<Message> due;
    while (!m_Messages.empty() && m_Messages.front().frame <= frame) {
        due.push_back(std::move(m_Messages.front()));
        m_Messages.pop_front();
    }
    return due;
}

const std::vector<RecordingNativeSide::Call>& RecordingNativeSide::Calls() const { return m_Calls; }

// Forgets only the recorded calls; answers, messages, the trace and the id counter carry on, so
// new objects do not reuse ids seen before.
void RecordingNativeSide::ClearCalls() {
    std::lock_guard lock(m_Mutex);
    m_Calls.clear();
}

std::size_t RecordingNativeSide::PendingMessageCount() const {
    std::lock_guard lock(m_Mutex);
    return m_Messages.size();
}

}  // namespace engine
