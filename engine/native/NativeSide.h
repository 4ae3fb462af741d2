#pragma once
// The phone's own side of the program (its Java or Objective-C half), as the
// platform bridges see it: static methods of named classes, instance methods of
// the activity object, static fields, and text messages the native side sends
// back to a scene object some frames later.
//
// Every call names the result type the caller expects and gets a value of that
// type back. With no answer known, the answer is the neutral value of the type:
// false, 0, 0.0, and for String null (std::monostate), because an absent text
// on the native side is null rather than empty.
//
// Objects of the native side (the activity, singletons, a package manager) are
// reached through handles: a call or field read whose result is an Object gives
// a NativeObject, on which further instance calls and field reads are made. A
// call that fails on the native side (a class or method that is not there, a
// call on a null object) raises NativeError to the caller.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// A handle to an object of the native side. Id 0 is the null object.
struct NativeObject {
    std::int64_t id = 0;
    std::string className;  // the object's own class
    bool IsNull() const { return id == 0; }
    bool operator==(const NativeObject&) const = default;
};

// A byte array of the native side.
using NativeBytes = std::vector<std::uint8_t>;

// A value crossing the bridge; std::monostate is null (or no value for Void).
using NativeValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string,
                                 NativeBytes, NativeObject>;

enum class NativeType { Void, Bool, Int, Long, Float, Double, String, Bytes, Object };

// A failure of the native side itself, raised to the caller of the call.
class NativeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The engine's player class on Android and its static field holding the running activity.
inline constexpr const char* kAndroidPlayerClass = "com.orvane.engine.NativePlayer";
inline constexpr const char* kAndroidCurrentActivityField = "currentActivity";
// The declared class of the running activity; an object asked for with this class is the activity.
inline constexpr const char* kAndroidActivityClass = "android.app.Activity";

// The neutral value of a type: monostate for Void and String, false, or zero.
NativeValue NeutralNativeValue(NativeType type);

// Converts a value to the given type, the way a bridge coerces an answer:
// numbers truncate toward zero and saturate at the ends of the target range
// (NaN becomes 0); bools read as 0 and 1; texts are parsed as numbers (0 when
// they are not), "true" / "false" (any case) read as bools; numbers and bools
// become their text for String; null becomes the neutral value of the type.
// A text answers a Bytes call with its bytes; Bytes and Object take only their
// own kind (anything else is null), and neither reads as a number or a text
// except bytes, which read as the text they hold.
NativeValue ConvertNativeValue(const NativeValue& value, NativeType type);

// "void", "bool", "int", "long", "float", "double", "string", "bytes", "object".
const char* NativeTypeName(NativeType type);

// The type a value carries (Void for null).
NativeType NativeTypeOf(const NativeValue& value);

class NativeSide {
public:
    virtual ~NativeSide();

    // A static method of a named class ("com.x.y.Helper").
    virtual NativeValue CallStatic(const std::string& className, const std::string& method,
                                   const std::vector<NativeValue>& args, NativeType result) = 0;
    // An instance method of the activity object.
    virtual NativeValue CallActivity(const std::string& method, const std::vector<NativeValue>& args,
                                     NativeType result) = 0;
    // A static field read.
    virtual NativeValue GetStaticField(const std::string& className, const std::string& field, NativeType result) = 0;

    // Object results: `resultClass` is the class the caller expects the object to
    // have (what a typed binding declares); a native side that makes objects up
    // uses it for their class.
    // (Asking the plain calls for NativeType::Object expects "java.lang.Object".)
    virtual NativeValue CallStaticForObject(const std::string& className, const std::string& method,
                                            const std::vector<NativeValue>& args, const std::string& resultClass) = 0;
    virtual NativeValue GetStaticFieldObject(const std::string& className, const std::string& field,
                                             const std::string& resultClass) = 0;

    // An instance method of an object; a null target raises NativeError.
    virtual NativeValue Invoke(const NativeObject& target, const std::string& method,
                               const std::vector<NativeValue>& args, NativeType result) = 0;
    virtual NativeValue InvokeForObject(const NativeObject& target, const std::string& method,
                                        const std::vector<NativeValue>& args, const std::string& resultClass) = 0;
    // An instance field read; a null target raises NativeError.
    virtual NativeValue GetField(const NativeObject& target, const std::string& field, NativeType result) = 0;

    // Makes the calling thread known to the native side's virtual machine.
    virtual void AttachCurrentThread() {}

    // A text the native side sends to the game; entry is "OnMessage" or "OnEventFromSdk".
    struct Message {
        int frame = 0;
        std::string entry;
        std::string text;
    };
    // Messages due at or before this frame, in frame order (ties in the order
    // they were added), each handed out once.
    virtual std::vector<Message> TakeMessages(int frame) = 0;
};

// The process's native side; a RecordingNativeSide until SetNative replaces it.
NativeSide& Native();
// Replaces the process's native side; null puts a fresh RecordingNativeSide back.
void SetNative(std::unique_ptr<NativeSide> side);

}  // namespace engine
