// Object handles, byte arrays and failing calls of the recording native side.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/native/RecordingNativeSide.h"

namespace {

using engine::NativeBytes;
using engine::NativeObject;
using engine::NativeType;
using engine::NativeValue;
using engine::RecordingNativeSide;

// Any other kind of value becomes the null object, so a test can check IsNull or className without
// first asking what came back.
NativeObject ObjectOf(const NativeValue& v) {
    const auto* o = std::get_if<NativeObject>(&v);
    return o ? *o : NativeObject{};
}

TEST(NativeObjects, UnansweredObjectCallsGiveObjectsOfTheExpectedClass) {
    RecordingNativeSide side;
    // This one static field yields the side's own activity, not a new object of the requested
    // class.
    const NativeObject activity = ObjectOf(side.GetStaticFieldObject(
        engine::kAndroidPlayerClass, engine::kAndroidCurrentActivityField, engine::kAndroidActivityClass));
    EXPECT_EQ(activity, side.Activity());
    EXPECT_EQ(activity.className, RecordingNativeSide::DefaultActivityClass);

    const NativeObject a = ObjectOf(side.CallStaticForObject("com.x.Common", "getInstance", {}, "com.x.Common"));
    const NativeObject b = ObjectOf(side.CallStaticForObject("com.x.Voice", "getInstance", {}, "com.x.Voice"));
    EXPECT_FALSE(a.IsNull());
    EXPECT_EQ(a.className, "com.x.Common");
    EXPECT_EQ(b.className, "com.x.Voice");
    // Ids tell objects apart, so every new object needs its own, different from the activity's as
    // well.
    EXPECT_NE(a.id, b.id);
    EXPECT_NE(a.id, activity.id);
    // The plain calls asked for an object expect a plain object.
    EXPECT_EQ(ObjectOf(side.CallStatic("com.x.F", "make", {}, NativeType::Object)).className, "java.lang.Object");

    // Instance calls on the activity read like activity calls.
    side.Invoke(activity, "initSDK", {}, NativeType::Void);
    // The same target is called once through Invoke and once through CallActivity; the two records
    // must agree in class and object.
    side.CallActivity("enterHost", {}, NativeType::Void);
    const auto& calls = side.Calls();
    // Fatal, because size() - 2 would wrap round on a shorter list.
    ASSERT_GE(calls.size(), 2u);
    EXPECT_EQ(calls[calls.size() - 2].kind, "call");
    EXPECT_EQ(calls[calls.size() - 2].className, calls.back().className);
    EXPECT_EQ(calls[calls.size() - 2].object, calls.back().object);
}

TEST(NativeObjects, AnswersMatchTheClassOfTheObjectCalled) {
    RecordingNativeSide side;
    std::string error;
    // An answer with a class applies only to calls on that class; the last one names none and so
    // applies to any class. Fields are answered from the same list.
    ASSERT_TRUE(side.LoadScript(R"({"answers": [
        {"class": "com.x.Common", "method": "isCPUArch64", "value": true},
        {"class": "com.x.Common", "method": "loadAssetFile", "value": {"bytes": [1, 2, 255]}},
        {"class": "com.x.Common", "method": "loadText", "value": "AB"},
        {"class": "com.x.Factory", "method": "make", "value": {"object": "com.x.Made"}},
        {"class": "com.x.Factory", "method": "none", "value": null},
        {"method": "versionCode", "value": 12}
    ]})",
                                &error))
        << error;
    const NativeObject common = side.NewObject("com.x.Common");
    const NativeObject other = side.NewObject("com.x.Other");
    EXPECT_EQ(side.Invoke(common, "isCPUArch64", {}, NativeType::Bool), NativeValue(true));
    // The answer belongs to another class, so this call falls back to the neutral value of Bool.
    EXPECT_EQ(side.Invoke(other, "isCPUArch64", {}, NativeType::Bool), NativeValue(false));
    EXPECT_EQ(side.Invoke(common, "loadAssetFile", {}, NativeType::Bytes), NativeValue(NativeBytes{1, 2, 255}));
    // A text answer serves a request for bytes as its raw characters.
    EXPECT_EQ(side.Invoke(common, "loadText", {}, NativeType::Bytes), NativeValue(NativeBytes{'A', 'B'}));
    EXPECT_EQ(side.Invoke(other, "loadAssetFile", {}, NativeType::Bytes), NativeValue());  // null array

    // One object per answer: the same object every time it is answered.
    const NativeObject made = ObjectOf(side.CallStaticForObject("com.x.Factory", "make", {}, "com.x.Declared"));
    // The class named in the script wins over the class the caller declared.
    EXPECT_EQ(made.className, "com.x.Made");
    EXPECT_EQ(ObjectOf(side.CallStaticForObject("com.x.Factory", "make", {}, "com.x.Declared")), made);
    // An explicit null is an answer. With no answer at all, the call would have made a new object
    // of the declared class.
    EXPECT_TRUE(ObjectOf(side.CallStaticForObject("com.x.Factory", "none", {}, "com.x.Declared")).IsNull());
    // The answer without a class matches the field read on the made object, and the JSON number
    // arrives as the 32-bit integer asked for.
    EXPECT_EQ(side.GetField(made, "versionCode", NativeType::Int), NativeValue(std::int32_t{12}));
    EXPECT_EQ(side.Calls().back().kind, "field");
    EXPECT_EQ(side.Calls().back().className, "com.x.Made");
}

TEST(NativeObjects, FailuresRaiseAndAreRecorded) {
    RecordingNativeSide side;
    std::string error;
    ASSERT_TRUE(side.LoadScript(R"({"answers": [
        {"class": "com.x.IAB", "method": "getInstance", "error": "java.lang.ClassNotFoundException: com.x.IAB"},
        {"method": "pay", "error": "late failure", "from_frame": 5}
    ]})",
                                &error))
        << error;
    // Caught by hand instead of with EXPECT_THROW, so that the message can be compared;
    // ADD_FAILURE is reached only if the call returns normally.
    try {
        side.CallStaticForObject("com.x.IAB", "getInstance", {}, "com.x.IAB");
        ADD_FAILURE() << "no error raised";
    } catch (const engine::NativeError& e) {
        EXPECT_STREQ(e.what(), "java.lang.ClassNotFoundException: com.x.IAB");
    }
    // The call is recorded although it throws, with the error text and an empty result.
    EXPECT_EQ(side.Calls().back().error, "java.lang.ClassNotFoundException: com.x.IAB");
    EXPECT_EQ(side.Calls().back().result, NativeValue());
    // Another class is not affected; a failure not yet due does not fire.
    EXPECT_NO_THROW(side.CallStaticForObject("com.x.Other", "getInstance", {}, "com.x.Other"));
    // The failure waits for frame 5 and this side was given no frame source, so the call still
    // returns.
    EXPECT_NO_THROW(side.CallActivity("pay", {}, NativeType::Void));

    // A call on the null object fails instead of reaching nothing.
    EXPECT_THROW(side.Invoke(NativeObject{}, "checkUpdate", {}, NativeType::Bool), engine::NativeError);
    EXPECT_THROW(side.GetField(NativeObject{}, "versionCode", NativeType::Int), engine::NativeError);
    // With no class and no starting frame, the failure applies to any class and at once.
    side.AddFailure(std::nullopt, "enterHost", "boom");
    EXPECT_THROW(side.CallActivity("enterHost", {}, NativeType::Void), engine::NativeError);
}

TEST(NativeObjects, ScriptFormsThatAreRefused) {
    // Each pair is a script and a part of the error it must give. 256 does not fit a byte, and a
    // value holding both bytes and an object names two results at once.
    const char* cases[][2] = {
        {R"({"answers": [{"method": "m", "value": 1, "error": "e"}]})", "either \"value\" or \"error\""},
        {R"({"answers": [{"method": "m", "error": 5}]})", "\"error\" must be a string"},
        {R"({"answers": [{"method": "m", "value": {"object": 5}}]})", "\"value\" must be"},
        {R"({"answers": [{"method": "m", "value": {"bytes": [256]}}]})", "\"value\" must be"},
        {R"({"answers": [{"method": "m", "value": {"bytes": [1], "object": "x"}}]})", "\"value\" must be"},
    };
    for (const auto& c : cases) {
        // A new side for each case keeps one script from affecting the next.
        RecordingNativeSide side;
        std::string error;
        EXPECT_FALSE(side.LoadScript(c[0], &error)) << c[0];
        EXPECT_NE(error.find(c[1]), std::string::npos) << c[0] << "\n  got: " << error;
    }
}

TEST(NativeObjects, TraceShowsObjectsBytesAndErrors) {
    std::string dir = (std::filesystem::temp_directory_path() / "ov-native-XXXXXX").string();
    // mkdtemp writes the chosen name over the XXXXXX in place, so it needs a writable buffer of
    // the string's own.
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    const std::string path = dir + "/trace.jsonl";
    {
        // The inner scope destroys the side, and with it the open trace, before the file is read.
        RecordingNativeSide side;
        ASSERT_TRUE(side.OpenTrace(path, nullptr));
        side.AddAnswer(std::nullopt, "loadAssetFile", NativeBytes{7, 8});
        side.AddFailure("com.x.IAB", "getInstance", "missing");
        const NativeObject common =
            ObjectOf(side.CallStaticForObject("com.x.Common", "getInstance", {}, "com.x.Common"));
        // The answer added without a class also applies to calls on this object, so its result is
        // the two bytes.
        side.Invoke(common, "loadAssetFile", {std::string("a")}, NativeType::Bytes);
        // A failing call still writes its line, which makes this the third.
        EXPECT_THROW(side.CallStaticForObject("com.x.IAB", "getInstance", {}, "com.x.IAB"), engine::NativeError);
    }
    std::ifstream in(path);
    std::vector<nlohmann::json> lines;
    // Each line is a complete JSON value and is parsed by itself.
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    // Removed before the checks, because a failing ASSERT_EQ returns from the test at once and
    // would leave the folder behind.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["result"]["object"], "com.x.Common");
    // Only the kind of the id is checked; its number depends on how many objects were made before.
    EXPECT_TRUE(lines[0]["result"]["id"].is_number_integer());
    EXPECT_EQ(lines[1]["kind"], "call");
    EXPECT_EQ(lines[1]["class"], "com.x.Common");
    EXPECT_EQ(lines[1]["result"], nlohmann::json::parse(R"({"bytes": [7, 8]})"));
    // A failed call has a null result and an \"error\" key; a successful one has no such key.
    EXPECT_EQ(lines[2]["error"], "missing");
    EXPECT_TRUE(lines[2]["result"].is_null());
    EXPECT_FALSE(lines[1].contains("error"));
}

TEST(NativeValueTest, BytesAndObjectsConvertOnlyToThemselves) {
    using engine::ConvertNativeValue;
    // An object with id 4, enough for conversion, which needs no native side.
    const NativeObject o{4, "com.x.Y"};
    EXPECT_EQ(ConvertNativeValue(o, NativeType::Object), NativeValue(o));
    // A null object becomes the empty value, the same form that a null text or null array takes.
    EXPECT_EQ(ConvertNativeValue(NativeObject{}, NativeType::Object), NativeValue());
    EXPECT_EQ(ConvertNativeValue(std::string("x"), NativeType::Object), NativeValue());
    // An object has no number in it, so the request gets the neutral zero instead of the id 4.
    EXPECT_EQ(ConvertNativeValue(o, NativeType::Int), NativeValue(std::int32_t{0}));
    EXPECT_EQ(ConvertNativeValue(o, NativeType::String), NativeValue());
    // Bytes are the exception to the test's name: they can be read as text, character by
    // character.
    EXPECT_EQ(ConvertNativeValue(NativeBytes{'h', 'i'}, NativeType::String), NativeValue(std::string("hi")));
    EXPECT_EQ(ConvertNativeValue(std::int64_t{3}, NativeType::Bytes), NativeValue());
    EXPECT_EQ(engine::NativeTypeOf(NativeBytes{}), NativeType::Bytes);
    EXPECT_EQ(engine::NativeTypeOf(o), NativeType::Object);
    // The empty value reports Void, so a null object or text cannot be told from a void result by
    // its type.
    EXPECT_EQ(engine::NativeTypeOf(NativeValue()), NativeType::Void);
    EXPECT_EQ(engine::NativeTypeOf(std::int32_t{1}), NativeType::Int);
}

}  // namespace
