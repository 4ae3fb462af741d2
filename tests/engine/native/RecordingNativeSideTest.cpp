/*
 * Answers platform calls from a list of prepared replies, so code that talks to Android can run
 * without a device. Answers, failures and messages come from a JSON script or from Add calls. A
 * call picks the last listed answer that fits its class, method and current frame, converts it to
 * the requested type, stores a record and, if a trace is open, writes one line. Messages wait in a
 * queue of their own until a frame takes them. The fixture supplies the frame number, so tests
 * move time by setting m_Frame before a call.
 */
#include "engine/native/RecordingNativeSide.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace {

using engine::NativeType;
using engine::NativeValue;
using engine::RecordingNativeSide;

// A file path under a fresh temporary folder, removed with the folder.
class TempFile {
public:
    // Holds the folder and the file path only; the file itself is created by whoever opens the
    // path.
    explicit TempFile(const std::string& name) {
        std::string pattern = (std::filesystem::temp_directory_path() / "ov-native-XXXXXX").string();
        // mkdtemp fills in the XXXXXX inside pattern. If it fails, m_Dir stays empty, and the
        // destructor then removes nothing.
        if (mkdtemp(pattern.data()) != nullptr) m_Dir = pattern;
        m_Path = (m_Dir / name).string();
    }
    ~TempFile() {
        // With an error code, remove_all reports a failed removal here instead of throwing, which
        // inside a destructor would end the program.
        std::error_code ec;
        if (!m_Dir.empty()) std::filesystem::remove_all(m_Dir, ec);
    }
    const std::string& path() const { return m_Path; }

private:
    std::filesystem::path m_Dir;
    std::string m_Path;
};

// A native side whose frame the test sets.
class NativeTest : public ::testing::Test {
protected:
    NativeTest() {
        // The lambda reads m_Frame anew at each call, so a test's assignment counts from the next
        // call on. Capturing this is sound because the fixture owns m_Side and outlives it.
        m_Side.SetFrameSource([this] { return m_Frame; });
    }

    // A refused script fails the test, but the ASSERT returns only from this helper; the calling
    // test carries on to its next line.
    void Load(const std::string& json) {
        std::string error;
        ASSERT_TRUE(m_Side.LoadScript(json, &error)) << error;
    }

    RecordingNativeSide m_Side;
    int m_Frame = 0;
};

TEST_F(NativeTest, AnswersMatchClassMethodAndFrame) {
    // Order decides between answers that match: the general \"any\" comes first, so the
    // class-specific ones below override it for their class. The default activity class matches
    // like any other.
    Load(R"({"answers": [
        {"method": "getChannel", "value": "any"},
        {"class": "com.x.Sdk", "method": "getChannel", "value": "sdk"},
        {"class": "com.x.Sdk", "method": "getChannel", "value": "late", "from_frame": 10},
        {"class": "com.orvane.game.MainActivity", "method": "getChannel", "value": "activity"},
        {"method": "getLevel", "value": 3},
        {"method": "getLevel", "value": 4}
    ]})");

    EXPECT_EQ(m_Side.CallStatic("com.x.Sdk", "getChannel", {}, NativeType::String), NativeValue(std::string("sdk")));
    EXPECT_EQ(m_Side.CallStatic("com.x.Other", "getChannel", {}, NativeType::String), NativeValue(std::string("any")));
    EXPECT_EQ(m_Side.CallActivity("getChannel", {}, NativeType::String), NativeValue(std::string("activity")));
    // Static fields look in the same answer list as methods, with the field name in place of the
    // method.
    EXPECT_EQ(m_Side.GetStaticField("com.y.Build", "getChannel", NativeType::String), NativeValue(std::string("any")));
    // The last matching answer wins.
    EXPECT_EQ(m_Side.CallStatic("com.x.Sdk", "getLevel", {}, NativeType::Int), NativeValue(std::int32_t{4}));

    // One frame short of from_frame 10, so \"sdk\" still answers. At 10 itself \"late\" is due
    // and, being listed later, wins.
    m_Frame = 9;
    EXPECT_EQ(m_Side.CallStatic("com.x.Sdk", "getChannel", {}, NativeType::String), NativeValue(std::string("sdk")));
    m_Frame = 10;
    EXPECT_EQ(m_Side.CallStatic("com.x.Sdk", "getChannel", {}, NativeType::String), NativeValue(std::string("late")));
    // An answer listed later but not yet due does not hide an earlier one that is.
    m_Side.AddAnswer(std::nullopt, "getLevel", std::int64_t{99}, 100);
    // The answer 99 waits for frame 100 and is passed over at frame 10. The scripted 4 is now
    // asked for as Long and comes back as 64 bits.
    EXPECT_EQ(m_Side.CallStatic("com.x.Sdk", "getLevel", {}, NativeType::Long), NativeValue(std::int64_t{4}));
}

TEST_F(NativeTest, UnansweredCallsGetTheNeutralValueOfTheirType) {
    struct Case {
        NativeType type;
        NativeValue expected;
    };
    // These are the values a call returns when nothing matches, so code under test can run on
    // without a script.
    const Case cases[] = {
        {NativeType::Void, std::monostate{}},     {NativeType::Bool, false},
        {NativeType::Int, std::int32_t{0}},       {NativeType::Long, std::int64_t{0}},
        {NativeType::Float, 0.f},                 {NativeType::Double, 0.0},
        {NativeType::String, std::monostate{}},  // an absent text is null, not ""
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m_Side.CallStatic("com.x.Sdk", "nothing", {}, c.type), c.expected)
            << engine::NativeTypeName(c.type);
    }
    // An explicit null answer is also neutral; an explicit "" stays "".
    Load(R"({"answers": [{"method": "nullText", "value": null}, {"method": "emptyText", "value": ""},
                         {"method": "nullInt", "value": null}]})");
    EXPECT_EQ(m_Side.CallActivity("nullText", {}, NativeType::String), NativeValue());
    EXPECT_EQ(m_Side.CallActivity("emptyText", {}, NativeType::String), NativeValue(std::string("")));
    // Null has no integer form, so a request for Int gets 0, just as an unanswered call does.
    EXPECT_EQ(m_Side.CallActivity("nullInt", {}, NativeType::Int), NativeValue(std::int32_t{0}));
}

TEST(NativeValueTest, ConvertsToTheRequestedType) {
    using engine::ConvertNativeValue;
    struct Case {
        NativeValue in;
        NativeType type;
        NativeValue out;
    };
    // Fractions are cut towards zero, so -3.9 gives -3. Values beyond an integer type stop at its
    // limit: 5000000000 becomes 2147483647. NaN and unreadable text give 0. A double too large for
    // a float becomes infinity instead.
    const Case cases[] = {
        {3.9, NativeType::Int, std::int32_t{3}},
        {-3.9, NativeType::Int, std::int32_t{-3}},
        {std::int64_t{5000000000}, NativeType::Int, std::int32_t{std::numeric_limits<std::int32_t>::max()}},
        {1e30, NativeType::Long, std::int64_t{std::numeric_limits<std::int64_t>::max()}},
        {std::numeric_limits<double>::quiet_NaN(), NativeType::Int, std::int32_t{0}},
        {true, NativeType::Int, std::int32_t{1}},
        {std::string("42"), NativeType::Int, std::int32_t{42}},
        {std::string("2.5"), NativeType::Int, std::int32_t{2}},
        {std::string("nope"), NativeType::Long, std::int64_t{0}},
        {std::int64_t{7}, NativeType::Double, 7.0},
        {std::string("0.5"), NativeType::Float, 0.5f},
        {1e300, NativeType::Float, std::numeric_limits<float>::infinity()},
        {std::int64_t{0}, NativeType::Bool, false},
        {std::int64_t{2}, NativeType::Bool, true},
        {std::string("True"), NativeType::Bool, true},
        {std::string("false"), NativeType::Bool, false},
        {std::int64_t{12}, NativeType::String, std::string("12")},
        {true, NativeType::String, std::string("true")},
        {2.5, NativeType::String, std::string("2.5")},
        {std::string("x"), NativeType::Void, std::monostate{}},
    };
    // The index is printed because the cases have no names of their own.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(ConvertNativeValue(cases[i].in, cases[i].type), cases[i].out) << "case " << i;
    }
}

TEST_F(NativeTest, MessagesAreHandedOutByFrameOnce) {
    Load(R"({"messages": [
        {"frame": 5, "entry": "OnMessage", "text": "b"},
        {"frame": 2, "entry": "OnEventFromSdk", "text": "a"},
        {"frame": 5, "entry": "OnMessage", "text": "c"},
        {"frame": 9, "entry": "OnMessage", "text": "d"}
    ]})");
    // The earliest message is for frame 2, so frame 1 gets nothing and the queue stays whole.
    EXPECT_TRUE(m_Side.TakeMessages(1).empty());

    // Takes everything due up to frame 5, not only frame 5. The result is ordered by frame, and b
    // stays before c because equal frames keep their script order.
    auto due = m_Side.TakeMessages(5);
    ASSERT_EQ(due.size(), 3u);
    EXPECT_EQ(due[0].text, "a");
    EXPECT_EQ(due[0].entry, "OnEventFromSdk");
    EXPECT_EQ(due[0].frame, 2);
    EXPECT_EQ(due[1].text, "b");
    EXPECT_EQ(due[2].text, "c");
    // Taking removes messages, so a second take at the same frame finds none.
    EXPECT_TRUE(m_Side.TakeMessages(5).empty());

    // A message added for a frame already passed comes out at the next take.
    m_Side.AddMessage(3, "OnMessage", "late");
    due = m_Side.TakeMessages(6);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].text, "late");
    // Only the message for frame 9 is still waiting.
    EXPECT_EQ(m_Side.PendingMessageCount(), 1u);
    // A take may skip many frames; nothing is lost, and the message comes out late.
    due = m_Side.TakeMessages(100);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].text, "d");
}

TEST_F(NativeTest, TraceWritesOneLinePerCallInOrder) {
    TempFile trace("trace.jsonl");
    std::string error;
    // The trace has to be open before the first call, since the test expects a line for every call
    // it makes.
    ASSERT_TRUE(m_Side.OpenTrace(trace.path(), &error)) << error;
    m_Side.AddAnswer("com.x.Sdk", "getName", std::string("n"));

    m_Frame = 3;
    // One argument of each kind, null included, to show how each is written in JSON.
    m_Side.CallStatic("com.x.Sdk", "getName", {std::int32_t{1}, std::string("two"), true, std::monostate{}, 1.5},
                      NativeType::String);
    // The line is on disk as soon as the call returns.
    {
        std::ifstream in(trace.path());
        std::string line;
        ASSERT_TRUE(std::getline(in, line));
        // Compared as raw text, which also fixes the key order and the lack of spaces; the parsed
        // comparisons further down ignore both.
        EXPECT_EQ(line,
                  R"({"frame":3,"kind":"static","class":"com.x.Sdk","method":"getName","args":[1,"two",true,null,1.5],"result":"n"})");
    }
    m_Frame = 4;
    m_Side.CallActivity("getMissing", {std::int64_t{7}}, NativeType::String);
    m_Side.GetStaticField("android.os.Build", "MODEL", NativeType::String);
    m_Side.CallActivity("vibrate", {}, NativeType::Void);
    // Closed before the whole file is read back; the records in m_Side stay available afterwards.
    m_Side.CloseTrace();

    std::ifstream in(trace.path());
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[1], nlohmann::json::parse(R"({"frame": 4, "kind": "call", "class": "com.orvane.game.MainActivity",
                                                  "method": "getMissing", "args": [7], "result": null})"));
    // A field read has no arguments but still writes an empty list, and its name goes under
    // \"method\", so every line has the same keys.
    EXPECT_EQ(lines[2], nlohmann::json::parse(R"({"frame": 4, "kind": "field", "class": "android.os.Build",
                                                  "method": "MODEL", "args": [], "result": null})"));
    EXPECT_EQ(lines[3]["result"], nullptr);

    const auto& calls = m_Side.Calls();
    // The same four calls are also kept in memory, with typed values instead of JSON.
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].kind, "static");
    EXPECT_EQ(calls[0].frame, 3);
    EXPECT_EQ(calls[0].args.size(), 5u);
    EXPECT_EQ(calls[0].result, NativeValue(std::string("n")));
    EXPECT_EQ(calls[1].className, "com.orvane.game.MainActivity");
    EXPECT_EQ(calls[2].method, "MODEL");
}

TEST_F(NativeTest, TraceSurvivesTextsThatAreNotUtf8) {
    TempFile trace("trace.jsonl");
    ASSERT_TRUE(m_Side.OpenTrace(trace.path(), nullptr));
    // The byte 0xFF never occurs in valid UTF-8, and the JSON library throws on such text by
    // default. The trace must still get its line, so the byte has to be replaced.
    m_Side.CallStatic("com.x.Sdk", "send", {std::string("a\xff")}, NativeType::Void);
    std::ifstream in(trace.path());
    std::string line;
    ASSERT_TRUE(std::getline(in, line));
    // EF BF BD is U+FFFD, the replacement character; the readable \"a\" before it is kept.
    EXPECT_EQ(nlohmann::json::parse(line)["args"][0], "a\xEF\xBF\xBD");
}

TEST(NativeScriptTest, BadScriptsAreRefusedWithTheirFault) {
    struct Case {
        const char* json;
        const char* error;  // a part of the error text
    };
    // Each script has one fault, and the message must say where it is: in the sixth case the first
    // two answers are good, so it names answers[2]. Unknown keys are refused too, as a misspelt
    // \"fromframe\" would otherwise make an answer valid from the start without notice.
    const Case cases[] = {
        {"{\"answers\": [", "invalid JSON"},
        {"[]", "must be a JSON object"},
        {R"({"answer": []})", "unknown key \"answer\""},
        {R"({"answers": {}})", "\"answers\" must be an array"},
        {R"({"answers": [1]})", "answers[0] must be an object"},
        {R"({"answers": [{"method": "a", "value": 1}, {"method": "b", "value": 2}, {"value": 3}]})",
         "answers[2]: missing \"method\""},
        {R"({"answers": [{"method": 5, "value": 1}]})", "answers[0]: \"method\" must be a string"},
        {R"({"answers": [{"class": 1, "method": "m", "value": 1}]})", "answers[0]: \"class\" must be a string"},
        {R"({"answers": [{"method": "m"}]})", "answers[0]: missing \"value\""},
        {R"({"answers": [{"method": "m", "value": [1]}]})", "answers[0]: \"value\" must be"},
        {R"({"answers": [{"method": "m", "value": 1, "from_frame": "3"}]})", "answers[0]: \"from_frame\" must be"},
        {R"({"answers": [{"method": "m", "value": 1, "from_frame": 1.5}]})", "answers[0]: \"from_frame\" must be"},
        {R"({"answers": [{"method": "m", "value": 1, "fromframe": 2}]})", "answers[0]: unknown key \"fromframe\""},
        {R"({"messages": [{"entry": "OnMessage", "text": "t"}]})", "messages[0]: missing \"frame\""},
        {R"({"messages": [{"frame": 1, "entry": "OnOther", "text": "t"}]})", "messages[0]: \"entry\" must be"},
        {R"({"messages": [{"frame": 1, "entry": "OnMessage"}]})", "messages[0]: missing \"text\""},
        {R"({"messages": [{"frame": 99999999999, "entry": "OnMessage", "text": "t"}]})",
         "messages[0]: \"frame\" must be"},
        // Beyond a double: the library's out_of_range, which the parse-error handler let through.
        {R"({"answers": [{"method": "m", "value": 1e999}]})", "invalid JSON: number overflow parsing '1e999'"},
    };
    for (const auto& c : cases) {
        RecordingNativeSide side;
        std::string error;
        EXPECT_FALSE(side.LoadScript(c.json, &error)) << c.json;
        // Only a part is searched for, so the rest of the wording may change without breaking the
        // test.
        EXPECT_NE(error.find(c.error), std::string::npos) << c.json << "\n  got: " << error;
    }
}

TEST(NativeScriptTest, AFailedLoadAddsNothing) {
    RecordingNativeSide side;
    std::string error;
    // The answer is valid and comes first; only the message text has the wrong type. The whole
    // script therefore has to be checked before anything from it is added.
    EXPECT_FALSE(side.LoadScript(R"({"answers": [{"method": "m", "value": 1}],
                                     "messages": [{"frame": 1, "entry": "OnMessage", "text": 5}]})",
                                 &error));
    // 0 is the neutral value; 1 would mean that the answer had been kept from the refused script.
    EXPECT_EQ(side.CallStatic("c", "m", {}, NativeType::Int), NativeValue(std::int32_t{0}));
    EXPECT_EQ(side.PendingMessageCount(), 0u);
}

TEST(NativeScriptTest, LoadsAScriptFileAndNamesTheFileInErrors) {
    // Each ofstream below is a temporary that is destroyed at the end of its statement, so the
    // text is flushed and the file closed before the script is loaded.
    TempFile script("script.json");
    { std::ofstream(script.path()) << R"({"answers": [{"method": "isRooted", "value": true}]})"; }
    RecordingNativeSide side;
    std::string error;
    ASSERT_TRUE(side.LoadScriptFile(script.path(), &error)) << error;
    EXPECT_EQ(side.CallStatic("com.x.Sec", "isRooted", {}, NativeType::Bool), NativeValue(true));

    { std::ofstream(script.path()) << R"({"answers": [{"value": true}]})"; }
    // The second write replaced the file's content, so this load sees only the faulty answer.
    EXPECT_FALSE(side.LoadScriptFile(script.path(), &error));
    // The whole text is compared here: the path, a colon, then the same message that loading from
    // a string gives.
    EXPECT_EQ(error, script.path() + ": answers[0]: missing \"method\"");

    EXPECT_FALSE(side.LoadScriptFile(script.path() + ".missing", &error));
    EXPECT_NE(error.find("cannot open native script"), std::string::npos);
}

TEST(NativeGlobalTest, DefaultsToARecordingSideAndCanBeReplaced) {
    // The cast of a pointer yields null if the global is some other kind of side, and the ASSERT
    // then stops before it is used.
    auto* recording = dynamic_cast<RecordingNativeSide*>(&engine::Native());
    ASSERT_NE(recording, nullptr);
    EXPECT_EQ(recording->activityClass(), "com.orvane.game.MainActivity");

    auto replacement = std::make_unique<RecordingNativeSide>("com.other.Activity");
    replacement->AddAnswer(std::nullopt, "m", std::int64_t{8});
    // SetNative takes ownership, so replacement is empty afterwards and the side is reached
    // through Native() from here on.
    engine::SetNative(std::move(replacement));
    // The answer names no class, so it also applies to the replacement's own activity class.
    EXPECT_EQ(engine::Native().CallActivity("m", {}, NativeType::Int), NativeValue(std::int32_t{8}));

    // Null puts a recording side back in place, so Native() still has an object to return. It also
    // keeps the replacement from leaking into tests that run later in the same process.
    engine::SetNative(nullptr);
    EXPECT_NE(dynamic_cast<RecordingNativeSide*>(&engine::Native()), nullptr);
    // 0 instead of 8 shows that the replacement's answers went with it.
    EXPECT_EQ(engine::Native().CallActivity("m", {}, NativeType::Int), NativeValue(std::int32_t{0}));
}

}  // namespace
