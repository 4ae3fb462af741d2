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

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// A value crossing the bridge; std::monostate is null (or no value for Void).
using NativeValue = std::variant<std::monostate, bool, std::int32_t, std::int64_t, float, double, std::string>;

enum class NativeType { Void, Bool, Int, Long, Float, Double, String };

// The neutral value of a type: monostate for Void and String, false, or zero.
NativeValue NeutralNativeValue(NativeType type);

// Converts a value to the given type, the way a bridge coerces an answer:
// numbers truncate toward zero and saturate at the ends of the target range
// (NaN becomes 0); bools read as 0 and 1; texts are parsed as numbers (0 when
// they are not), "true" / "false" (any case) read as bools; numbers and bools
// become their text for String; null becomes the neutral value of the type.
NativeValue ConvertNativeValue(const NativeValue& value, NativeType type);

// "void", "bool", "int", "long", "float", "double", "string".
const char* NativeTypeName(NativeType type);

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
