// The translation request: the address it builds, the reply it reads and, against an in-process
// HTTP server, the answers that reach the callback (and the failures that never do).

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "engine/net/HttpClient.h"
#include "platform/GoogleCloudTranslate.h"
#include "tests/support/ClientHarness.h"
#include "tests/support/HttpFaultServer.h"
#include "tests/support/NginxServer.h"

namespace {

using ovtest::HttpFaultServer;

// Letters, digits and the four marks - _ . ~ pass through; each other UTF-8 byte becomes % and two
// upper-case hex digits. A space gives %20, not +. In "a b&c=d" the & and = have to be encoded, or
// the text would split into a second query parameter.
TEST(TranslateAddress, BothValuesArePercentEncodedAsUtf8) {
    struct Case {
        const char* text;
        const char* encoded;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"a b&c=d", "a%20b%26c%3Dd"},
        {"\xE4\xBD\xA0\xE5\xA5\xBD", "%E4%BD%A0%E5%A5%BD"},  // two Chinese characters
        {"-_.~", "-_.~"},
        {"+/?#%{}", "%2B%2F%3F%23%25%7B%7D"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(GoogleCloudTranslate::EscapeDataString(c.text), c.encoded) << c.text;
}

// An empty address selects the built-in service and path. A given address is kept as it stands and
// only gets the query added, with the language first and the encoded text after it.
TEST(TranslateAddress, AnEmptyUrlMeansTheDefaultService) {
    auto& translate = GoogleCloudTranslate::Instance();
    // Ties the address template to the service constant, so that changing one without the other
    // fails here.
    EXPECT_EQ(std::string(GoogleCloudTranslate::k_Url),
              std::string(GoogleCloudTranslate::k_Service) + "/api/translate?language={0}&text={1}");
    EXPECT_EQ(translate.RequestAddress("", "fr", "a b"),
              std::string(GoogleCloudTranslate::k_Service) + "/api/translate?language=fr&text=a%20b");
    EXPECT_EQ(translate.RequestAddress("http://h:1/t", "zh-hans", "x"), "http://h:1/t?language=zh-hans&text=x");
    // Braces in the caller's address are not format items.
    EXPECT_EQ(translate.RequestAddress("http://h/{0}/{x", "de", "{1}"), "http://h/{0}/{x?language=de&text=%7B1%7D");
}

// An empty optional means that no answer could be read, while an empty string is a real answer:
// {"code":-1,"msg":""} gives "". Only the field that belongs to the code counts, so code 0 with
// nothing but a message gives none.
TEST(TranslateReply, CodeZeroGivesTheTranslationAnyOtherCodeTheMessage) {
    struct Case {
        const char* body;
        std::optional<std::string> answer;
    };
    // The code has to be a whole number that fits. The string "0" and 0.5 are refused, and so is
    // 4294967296, which is 2^32 and too large for 32 bits, although its message is there to be
    // read.
    const std::vector<Case> cases = {
        {R"({"code":0,"translation":"Bonjour"})", "Bonjour"},
        {R"({"code":5,"msg":"quota","translation":"ignored"})", "quota"},
        {R"({"code":-1,"msg":""})", ""},
        {R"({"code":0,"msg":"only a message"})", std::nullopt},
        {R"({"code":5,"translation":"no message"})", std::nullopt},
        {R"({"code":"0","translation":"x"})", std::nullopt},
        {R"({"code":0.5,"translation":"x"})", std::nullopt},
        {R"({"code":4294967296,"msg":"x"})", std::nullopt},
        {R"({"code":0,"translation":7})", std::nullopt},
        {R"({"translation":"x"})", std::nullopt},
        {R"([0,"x"])", std::nullopt},
        {"not json", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(GoogleCloudTranslate::ReadAnswer(c.body), c.answer) << c.body;
}

// Runs real requests against the local server and collects what the callback delivers. A test sets
// its routes, starts the server, calls Translate and then steps frames, because without frames the
// routines don't run and nothing is delivered.
class TranslateRequest : public ::testing::Test {
protected:
    void SetUp() override {
        client.Boot();
        client.Frame(kDt);  // the entry component is up; routines can run on it
    }

    // A route for the exact request of this language and text, answering with the status and
    // body.
    void Answer(const std::string& language, const std::string& text, int status, std::string body) {
        // Status and body are captured by value, since the handler runs long after Answer has
        // returned.
        server.Route(PathOf(language, text),
                     [status, body](const HttpFaultServer::Request& r, HttpFaultServer::Connection& c) {
                         c.Answer(r, status, body, "Content-Type: application/json\r\n");
                     });
    }
    // The route key goes through the same EscapeDataString as the request, so an encoding mistake
    // would match itself here. The literal strings in the TranslateAddress tests are what pin the
    // encoding down.
    static std::string PathOf(const std::string& language, const std::string& text) {
        return "/api/translate?language=" + GoogleCloudTranslate::EscapeDataString(language) +
               "&text=" + GoogleCloudTranslate::EscapeDataString(text);
    }
    // The port is read on each call, and the tests call this after Start().
    std::string Service() const { return "http://127.0.0.1:" + std::to_string(server.Port()); }

    void Translate(const std::string& url, const std::string& language, int uid, const std::string& text) {
        // The callback passes text then id, but the pair holds the id first, so sorting the
        // answers orders them by request.
        GoogleCloudTranslate::Instance().Translate(
            url, language, uid, text, [this](const std::string& t, int id) { answers.emplace_back(id, t); });
    }

    // Steps frames until the requests have ended and the routines have seen it, or the deadline
    // passes (the transfers themselves run on the HTTP worker).
    void StepUntilSettled(std::size_t answersWanted = 0) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            // The frame comes before the check, so the routines have run at least once before the
            // transfers are counted.
            client.Frame(kDt);
            if (answers.size() >= answersWanted && engine::HttpClient::Instance().ActiveCount() == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        client.Frames(3, kDt);  // the routines look once a frame
    }

    static constexpr float kDt = 0.025f;
    ClientHarness client;
    HttpFaultServer server;
    std::vector<std::pair<int, std::string>> answers;
};

// The first text holds a space, an & and two non-ASCII characters, so the route matches only if
// the text survives encoding. The second reply has a non-zero code and must deliver its message,
// not its translation.
TEST_F(TranslateRequest, TheAnswerComesBackWithItsRequestId) {
    const std::string text = "Guten Tag & willkommen, \xE5\x8F\x8B\xE4\xBA\xBA";
    Answer("fr", text, 200, R"({"code":0,"translation":"Bonjour & bienvenue, ami"})");
    Answer("en", "x", 200, R"({"code":5,"msg":"unsupported","translation":"never"})");
    ASSERT_TRUE(server.Start());

    Translate(Service() + "/api/translate", "fr", 41, text);
    Translate(Service() + "/api/translate", "en", 42, "x");
    EXPECT_TRUE(answers.empty());  // nothing comes back at once
    StepUntilSettled(2);
    ASSERT_EQ(answers.size(), 2u);
    // The two replies may arrive in either order, so they are sorted by id before the comparison.
    std::sort(answers.begin(), answers.end());
    EXPECT_EQ(answers[0], std::make_pair(41, std::string("Bonjour & bienvenue, ami")));
    EXPECT_EQ(answers[1], std::make_pair(42, std::string("unsupported")));
}

TEST_F(TranslateRequest, AnEmptyUrlGoesToTheDefaultService) {
    Answer("de", "hello", 200, R"({"code":0,"translation":"hallo"})");
    ASSERT_TRUE(server.Start());
    // Has to follow Start(), which settles the port, and come before Translate(), which builds the
    // address.
    GoogleCloudTranslate::Instance().SetDefaultServiceForTests(Service());
    Translate("", "de", 7, "hello");
    StepUntilSettled(1);
    EXPECT_EQ(answers, (std::vector<std::pair<int, std::string>>{{7, "hallo"}}));
}

TEST_F(TranslateRequest, AnswersArriveInTheOrderOfTheReplies) {
    // The handler blocks in Hold() until the test calls Release(), so request 5 is sent first but
    // answered last.
    server.Route(PathOf("fr", "slow"), [this](const HttpFaultServer::Request& r, HttpFaultServer::Connection& c) {
        server.Hold();
        c.Answer(r, 200, R"({"code":0,"translation":"lent"})");
    });
    Answer("fr", "fast", 200, R"({"code":0,"translation":"vite"})");
    ASSERT_TRUE(server.Start());
    Translate(Service() + "/api/translate", "fr", 5, "slow");
    Translate(Service() + "/api/translate", "fr", 6, "fast");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // StepUntilSettled would not do here: the held request keeps the active count above zero, so
    // it would run to its deadline.
    while (answers.empty() && std::chrono::steady_clock::now() < deadline) {
        client.Frame(kDt);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(answers, (std::vector<std::pair<int, std::string>>{{6, "vite"}}));
    server.Release();
    StepUntilSettled(2);
    EXPECT_EQ(answers, (std::vector<std::pair<int, std::string>>{{6, "vite"}, {5, "lent"}}));
}

TEST_F(TranslateRequest, FailuresNeverCallBack) {
    // An HTTP error status (with a body that would otherwise read), an unreadable body, a reply
    // of the wrong shape, a path the service does not know, and no service at all.
    Answer("fr", "error", 500, R"({"code":0,"translation":"x"})");
    Answer("fr", "garbage", 200, "<html>busy</html>");
    Answer("fr", "shape", 200, R"({"code":0})");
    // Promises 100 bytes, sends 10 and ends, so the body stays short although the status is 200.
    server.Route(PathOf("fr", "cut"), [](const HttpFaultServer::Request&, HttpFaultServer::Connection& c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100\r\nConnection: close\r\n\r\n{\"code\":0,");
    });
    ASSERT_TRUE(server.Start());
    for (const char* text : {"error", "garbage", "shape", "cut", "unknown"}) {
        Translate(Service() + "/api/translate", "fr", 1, text);
    }
    // These two requests never reach the test server: one goes to a port picked as free, the other
    // has no usable address.
    Translate("http://127.0.0.1:" + std::to_string(ovtest::FreeLoopbackPort()) + "/api/translate", "fr", 2, "x");
    Translate("not an address", "fr", 3, "x");
    // No answers are awaited, only the end of the transfers. The three extra frames give an
    // unwanted callback its chance to show up.
    StepUntilSettled();
    // The five texts of the loop all reached the server, so the empty answer list is not the
    // result of requests that were never sent.
    EXPECT_EQ(server.Served(), 5);
    EXPECT_TRUE(answers.empty());
}

}  // namespace
