#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/OVLogManager.h"
#include "engine/net/HttpClient.h"
#include "tests/support/HttpFaultServer.h"
#include "tests/support/NginxServer.h"
#include "tests/support/TempDir.h"
#include "ui/OVUILog.h"
#include "update/OVDownloadManager.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using Clock = std::chrono::steady_clock;

std::string RandomBytes(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(n, '\0');
    for (char& c : out) c = static_cast<char>(gen() & 0xFF);
    return out;
}

struct DownloadResult {
    bool called = false;
    bool success = false;
    int taskId = 0;
};

struct QueryResult {
    bool called = false;
    std::int64_t size = 0;
    bool success = false;
};

struct SpeedResult {
    bool called = false;
    int delay = 0;
    bool success = false;
};

// A test's gate for a server handler: the handler waits for a stage the test opens.
class Gate {
public:
    void Open(int stage) {
        {
            std::lock_guard<std::mutex> lock(m_Lock);
            m_Stage = stage;
        }
        m_Cv.notify_all();
    }
    // False when the gate was broken (the test is ending).
    bool WaitFor(int stage) {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Cv.wait(lock, [&] { return m_Stage >= stage; });
        return m_Stage < kBroken;
    }
    void Break() { Open(kBroken); }

private:
    static constexpr int kBroken = 1000;
    std::mutex m_Lock;
    std::condition_variable m_Cv;
    int m_Stage = 0;
};

class DownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        OVLogManager::Instance().InitUILog();
        m_Dir.MakeDir("www");
        m_Dir.MakeDir("out");
        m_Big = RandomBytes(3 * 1024 * 1024 + 123, 7);
        m_Dir.WriteFile("www/big.bin", m_Big);
        m_Dir.WriteFile("www/empty.bin", "");
        m_Dir.WriteFile("www/small.txt", "hello, world\n");
        std::string error;
        ASSERT_TRUE(m_Nginx.Start(&error)) << error;
    }

    void TearDown() override {
        m_Gate.Break();
        m_Fault.Stop();
        // Nothing of this test may stay queued for the next one run in the same process.
        Pump([] { return Manager().TaskCount() == 0; }, std::chrono::seconds(10));
        Manager().SetMillisecondClock(nullptr);
    }

    static OVDownloadManager& Manager() { return OVDownloadManager::Instance(); }

    // Steps the manager until the condition holds or the deadline passes (the work itself runs
    // on the HTTP client's thread, so this polls).
    static bool Pump(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
        const auto deadline = Clock::now() + limit;
        while (Clock::now() < deadline) {
            Manager().Update();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    int Download(const std::string& url, const std::string& path, bool resume, DownloadResult& out) {
        return Manager().AddDownloadFile(url, path, resume, [&out](bool success, int taskId) {
            out.called = true;
            out.success = success;
            out.taskId = taskId;
        });
    }

    DownloadResult DownloadNow(const std::string& url, const std::string& path, bool resume) {
        DownloadResult result;
        Download(url, path, resume, result);
        EXPECT_TRUE(Pump([&] { return result.called; })) << url;
        return result;
    }

    QueryResult QueryNow(const std::string& url) {
        QueryResult result;
        Manager().QueryFileSize(url, [&result](std::int64_t size, bool success) { result = {true, size, success}; });
        EXPECT_TRUE(Pump([&] { return result.called; })) << url;
        return result;
    }

    SpeedResult SpeedNow(const std::string& url) {
        SpeedResult result;
        Manager().TestUrlSpeed(url, [&result](int delay, bool success) { result = {true, delay, success}; });
        EXPECT_TRUE(Pump([&] { return result.called; })) << url;
        return result;
    }

    std::string Out(const std::string& name) const { return m_Dir.Join("out/" + name); }

    static std::string Logs() {
        std::string all;
        for (const std::string& line : OVLogManager::Instance().GetUILog()->GetLines()) all += line + "\n";
        return all;
    }

    static bool SameFiles(const std::string& a, const std::string& b) {
        return std::system(("cmp -s '" + a + "' '" + b + "'").c_str()) == 0;
    }

    ovtest::TempDir m_Dir;
    ovtest::NginxServer m_Nginx{m_Dir.Join("www")};
    ovtest::HttpFaultServer m_Fault;
    Gate m_Gate;
    std::string m_Big;
};

TEST_F(DownloadTest, SizeQueries) {
    using Server = ovtest::HttpFaultServer;
    m_Fault.Route("/nolength", [](const Server::Request&, Server::Connection& c) {
        c.Send("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
    });
    ASSERT_TRUE(m_Fault.Start());
    struct Case {
        std::string url;
        std::int64_t size;
        bool success;
    };
    const std::vector<Case> cases = {
        {m_Nginx.Url("big.bin"), static_cast<std::int64_t>(m_Big.size()), true},
        {m_Nginx.Url("empty.bin"), 0, true},
        {m_Nginx.Url("missing.bin"), 0, false},
        {m_Fault.Url("nolength"), -1, true},
        {"http://127.0.0.1:" + std::to_string(ovtest::FreeLoopbackPort()) + "/x", 0, false},
        {"not an address", 0, false},
        {"file:///etc/passwd", 0, false},
    };
    for (const Case& c : cases) {
        const QueryResult r = QueryNow(c.url);
        EXPECT_EQ(r.size, c.size) << c.url;
        EXPECT_EQ(r.success, c.success) << c.url;
    }
    EXPECT_THAT(Logs(), HasSubstr("RespCallback Error! Get Response with http error! Url: " +
                                  m_Nginx.Url("missing.bin") + ", File: , HttpStatusCode: NotFound"));
    EXPECT_THAT(Logs(), HasSubstr("QueryTask Exception raised! Source:OVDownloadManager Message:"));
    EXPECT_THAT(Logs(), HasSubstr("Status:ConnectFailure"));
}

TEST_F(DownloadTest, WholeFilesArriveIdentical) {
    for (const std::string name : {"big.bin", "empty.bin", "small.txt"}) {
        const DownloadResult r = DownloadNow(m_Nginx.Url(name), Out("deep/er/" + name), false);
        EXPECT_TRUE(r.success) << name;
        EXPECT_TRUE(SameFiles(m_Dir.Join("www/" + name), Out("deep/er/" + name))) << name;
    }
    EXPECT_EQ(Manager().TaskCount(), 0u);
}

TEST_F(DownloadTest, ResumedDownloadIsByteIdentical) {
    m_Dir.WriteFile("out/big.bin", m_Big.substr(0, 1000001));
    const DownloadResult r = DownloadNow(m_Nginx.Url("big.bin"), Out("big.bin"), true);
    EXPECT_TRUE(r.success);
    EXPECT_TRUE(SameFiles(m_Dir.Join("www/big.bin"), Out("big.bin")));
    EXPECT_THAT(Logs(),
                HasSubstr("RespCallback, download file with special http status! url: " + m_Nginx.Url("big.bin") +
                          ", File: " + Out("big.bin") + ", HttpStatusCode: PartialContent"));
}

TEST_F(DownloadTest, ResumingACompleteFileIsRefusedAndStartsAfresh) {
    m_Dir.WriteFile("out/big.bin", m_Big);
    const DownloadResult refused = DownloadNow(m_Nginx.Url("big.bin"), Out("big.bin"), true);
    EXPECT_FALSE(refused.success);
    EXPECT_FALSE(fs::exists(Out("big.bin"))) << "the refused partial file is deleted";
    EXPECT_THAT(Logs(), HasSubstr("HttpStatusCode: RequestedRangeNotSatisfiable"));

    const DownloadResult retry = DownloadNow(m_Nginx.Url("big.bin"), Out("big.bin"), true);
    EXPECT_TRUE(retry.success);
    EXPECT_TRUE(SameFiles(m_Dir.Join("www/big.bin"), Out("big.bin")));
}

TEST_F(DownloadTest, ServerIgnoringRangesHasItsBodyAppended) {
    const std::string head = m_Big.substr(0, 5000);
    m_Dir.WriteFile("out/big.bin", head);
    const DownloadResult r = DownloadNow(m_Nginx.Url("norange/big.bin"), Out("big.bin"), true);
    EXPECT_TRUE(r.success);
    EXPECT_EQ(m_Dir.ReadFile("out/big.bin"), head + m_Big);
}

TEST_F(DownloadTest, FailedFreshDownloadLeavesTheTargetAlone) {
    m_Dir.WriteFile("out/good.bin", "good content");
    const DownloadResult r = DownloadNow(m_Nginx.Url("missing.bin"), Out("good.bin"), false);
    EXPECT_FALSE(r.success);
    EXPECT_EQ(m_Dir.ReadFile("out/good.bin"), "good content");
}

TEST_F(DownloadTest, TaskIdsCountUpAcrossKinds) {
    DownloadResult a, b;
    const int first = Download(m_Nginx.Url("small.txt"), Out("a.txt"), false, a);
    Manager().QueryFileSize(m_Nginx.Url("small.txt"), nullptr);
    const int photo = Manager().AddDownloadPhoto(m_Nginx.Url("small.txt"), Out("p.txt"));
    const int second = Download(m_Nginx.Url("small.txt"), Out("b.txt"), false, b);
    EXPECT_GT(first, 0);
    EXPECT_EQ(photo, first + 2);
    EXPECT_EQ(second, first + 3);
    ASSERT_TRUE(Pump([&] { return b.called; }));
    EXPECT_EQ(a.taskId, first);
    EXPECT_EQ(b.taskId, second);
}

TEST_F(DownloadTest, PhotoReplacesTheFinalFileOnlyWhenWhole) {
    m_Dir.WriteFile("out/photo.png", "old");
    Manager().AddDownloadPhoto(m_Nginx.Url("small.txt"), Out("photo.png"));
    ASSERT_TRUE(Pump([] { return Manager().TaskCount() == 0; }));
    EXPECT_EQ(m_Dir.ReadFile("out/photo.png"), "hello, world\n");
    EXPECT_FALSE(fs::exists(Out("photo.png.tp")));

    Manager().AddDownloadPhoto(m_Nginx.Url("missing.png"), Out("photo.png"));
    ASSERT_TRUE(Pump([] { return Manager().TaskCount() == 0; }));
    EXPECT_EQ(m_Dir.ReadFile("out/photo.png"), "hello, world\n");
}

TEST_F(DownloadTest, ServerThatNeverAnswersTimesOutAndTheQueueGoesOn) {
    m_Fault.Route("/never", [this](const ovtest::HttpFaultServer::Request&, ovtest::HttpFaultServer::Connection&) {
        m_Fault.Hold();
    });
    ASSERT_TRUE(m_Fault.Start());
    DownloadResult stuck, next;
    const auto start = Clock::now();
    Download(m_Fault.Url("never"), Out("never.bin"), false, stuck);
    Download(m_Nginx.Url("small.txt"), Out("next.txt"), false, next);
    ASSERT_TRUE(Pump([&] { return stuck.called; }));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_FALSE(stuck.success);
    EXPECT_GE(seconds, 5.0);
    EXPECT_LE(seconds, 7.0);
    EXPECT_FALSE(next.called) << "the next task starts only after the hand-over";
    ASSERT_TRUE(Pump([&] { return next.called; }));
    EXPECT_TRUE(next.success);
    EXPECT_THAT(Logs(),
                HasSubstr("OVDownloadManager.TimeoutCallback deal request timeout. Url: " + m_Fault.Url("never")));
    EXPECT_THAT(Logs(), HasSubstr("Status:RequestCanceled"));
}

TEST_F(DownloadTest, BodyCutShortFailsAndKeepsThePartForResuming) {
    const std::string body = m_Big.substr(0, 200000);
    m_Dir.WriteFile("www/cut.bin", body);
    m_Fault.Route("/cut.bin", [body](const ovtest::HttpFaultServer::Request&, ovtest::HttpFaultServer::Connection& c) {
        // The length of the whole body is announced, then the connection drops part-way.
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
        c.Send(std::string_view(body).substr(0, 120000));
    });
    ASSERT_TRUE(m_Fault.Start());
    const DownloadResult cut = DownloadNow(m_Fault.Url("cut.bin"), Out("cut.bin"), true);
    EXPECT_FALSE(cut.success);
    const std::string part = m_Dir.ReadFile("out/cut.bin");
    EXPECT_EQ(part, body.substr(0, part.size()));
    EXPECT_GT(part.size(), 0u);
    EXPECT_LT(part.size(), body.size());

    const DownloadResult resumed = DownloadNow(m_Nginx.Url("cut.bin"), Out("cut.bin"), true);
    EXPECT_TRUE(resumed.success);
    EXPECT_TRUE(SameFiles(m_Dir.Join("www/cut.bin"), Out("cut.bin")));
}

TEST_F(DownloadTest, StoppedDownloadLeavesAPrefixThatResumesByteIdentical) {
    // The server sends the body of big.bin in the pieces of a case, each after the test opens its
    // stage, then holds the connection. After each piece, while the task still runs, the file
    // already holds every byte received; after the stop it still does, and a resume from nginx
    // completes the file byte for byte.
    struct Stream {
        std::vector<std::size_t> pieces;
        Gate gate;
    };
    // The stream of the running case, shared with the server's handler threads.
    struct Current {
        std::mutex lock;
        std::shared_ptr<Stream> stream;
        std::shared_ptr<Stream> Get() {
            std::lock_guard<std::mutex> guard(lock);
            return stream;
        }
        void Set(std::shared_ptr<Stream> s) {
            std::lock_guard<std::mutex> guard(lock);
            if (stream) stream->gate.Break();
            stream = std::move(s);
        }
    };
    auto current = std::make_shared<Current>();
    // However the test ends, no handler stays blocked on a gate.
    struct Release {
        std::shared_ptr<Current> current;
        ~Release() { current->Set(nullptr); }
    } release{current};
    m_Fault.Route("/big.bin", [current, big = m_Big](const ovtest::HttpFaultServer::Request&,
                                                     ovtest::HttpFaultServer::Connection& c) {
        const std::shared_ptr<Stream> stream = current->Get();
        if (!stream) return;
        if (!c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(big.size()) + "\r\n\r\n")) return;
        std::size_t at = 0;
        for (std::size_t k = 0; k < stream->pieces.size(); ++k) {
            if (!stream->gate.WaitFor(static_cast<int>(k + 1))) return;
            if (!c.Send(std::string_view(big).substr(at, stream->pieces[k]))) return;
            at += stream->pieces[k];
        }
        stream->gate.WaitFor(static_cast<int>(stream->pieces.size() + 1));
    });
    ASSERT_TRUE(m_Fault.Start());
    const std::vector<std::vector<std::size_t>> cases = {
        {},  // stopped before any body byte: no file, the resume downloads it all
        {1},
        {1024 * 1024 + 7},
        {600000, 1, 900001},
        {OVDownloadManager::RECEIVE_BUFFER_SIZE, OVDownloadManager::RECEIVE_BUFFER_SIZE + 1},
    };
    int n = 0;
    for (const std::vector<std::size_t>& pieces : cases) {
        const std::string label = "case " + std::to_string(n);
        const std::string name = "stopped" + std::to_string(n++) + ".bin";
        auto stream = std::make_shared<Stream>();
        stream->pieces = pieces;
        current->Set(stream);
        DownloadResult stopped;
        const int id = Download(m_Fault.Url("big.bin"), Out(name), true, stopped);
        ASSERT_TRUE(Pump([&] { return m_Fault.Served() == n; })) << label;
        std::size_t sent = 0;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            stream->gate.Open(static_cast<int>(k + 1));
            sent += pieces[k];
            ASSERT_TRUE(Pump([&] { return Manager().GetTaskDownloadLength(id) == static_cast<std::int64_t>(sent); }))
                << label;
            EXPECT_EQ(m_Dir.ReadFile("out/" + name), m_Big.substr(0, sent)) << label << ", piece " << k;
        }
        Manager().StopTask(id);
        ASSERT_TRUE(Pump([&] { return stopped.called; })) << label;
        stream->gate.Break();
        EXPECT_FALSE(stopped.success) << label;
        EXPECT_EQ(m_Dir.ReadFile("out/" + name), m_Big.substr(0, sent)) << label;

        m_Dir.WriteFile("www/" + name, m_Big);
        const DownloadResult resumed = DownloadNow(m_Nginx.Url(name), Out(name), true);
        EXPECT_TRUE(resumed.success) << label;
        EXPECT_TRUE(SameFiles(m_Dir.Join("www/" + name), Out(name))) << label;
    }
}

TEST_F(DownloadTest, DownloadStoppedWhileDataFlowResumesByteIdentical) {
    // No gate this time: the body flows in small paced pieces and the stop lands wherever the
    // transfer is. Whatever the task counted as received is in the file, and nothing else.
    m_Fault.Route("/flow.bin", [this](const ovtest::HttpFaultServer::Request&, ovtest::HttpFaultServer::Connection& c) {
        if (!c.Send("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(m_Big.size()) + "\r\n\r\n")) return;
        for (std::size_t at = 0; at < m_Big.size(); at += 7001) {
            if (!c.Send(std::string_view(m_Big).substr(at, 7001))) return;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
    });
    ASSERT_TRUE(m_Fault.Start());
    DownloadResult stopped;
    const int id = Download(m_Fault.Url("flow.bin"), Out("flow.bin"), false, stopped);
    ASSERT_TRUE(Pump([&] { return Manager().GetTaskDownloadLength(id) > 300000; }));
    Manager().StopTask(id);
    const std::int64_t received = Manager().GetTaskDownloadLength(id);
    ASSERT_TRUE(Pump([&] { return stopped.called; }));
    EXPECT_FALSE(stopped.success);
    const std::string part = m_Dir.ReadFile("out/flow.bin");
    EXPECT_EQ(static_cast<std::int64_t>(part.size()), received);
    EXPECT_LT(part.size(), m_Big.size()) << "the stop landed after the end; pace the server slower";
    EXPECT_EQ(part, m_Big.substr(0, part.size()));

    const DownloadResult resumed = DownloadNow(m_Nginx.Url("big.bin"), Out("flow.bin"), true);
    EXPECT_TRUE(resumed.success);
    EXPECT_TRUE(SameFiles(m_Dir.Join("www/big.bin"), Out("flow.bin")));
}

TEST_F(DownloadTest, SpeedTests) {
    using Server = ovtest::HttpFaultServer;
    m_Fault.Route("/slow", [](const Server::Request& req, Server::Connection& c) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        c.Answer(req, 200, "ok");
    });
    m_Fault.Route("/never", [this](const Server::Request&, Server::Connection&) { m_Fault.Hold(); });
    // A 404 that takes a few milliseconds: answered within the same millisecond, the measured
    // delay would be 0 and the manager would rightly refuse the test before judging the status.
    m_Fault.Route("/missing", [](const Server::Request& req, Server::Connection& c) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        c.Answer(req, 404, "missing");
    });
    ASSERT_TRUE(m_Fault.Start());

    const SpeedResult slow = SpeedNow(m_Fault.Url("slow"));
    EXPECT_TRUE(slow.success);
    EXPECT_GE(slow.delay, 50);
    EXPECT_LT(slow.delay, 2000);

    const SpeedResult closed = SpeedNow("http://127.0.0.1:" + std::to_string(ovtest::FreeLoopbackPort()) + "/");
    EXPECT_FALSE(closed.success);
    EXPECT_EQ(closed.delay, 0);
    EXPECT_THAT(Logs(), HasSubstr("SpeedTestCallback Exception raised! Message:"));

    const auto start = Clock::now();
    const SpeedResult never = SpeedNow(m_Fault.Url("never"));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_FALSE(never.success);
    EXPECT_EQ(never.delay, 0);
    EXPECT_GE(seconds, 2.0);
    EXPECT_LE(seconds, 4.0);

    const SpeedResult missing = SpeedNow(m_Fault.Url("missing"));
    EXPECT_FALSE(missing.success);
    EXPECT_THAT(Logs(),
                HasSubstr("SpeedTestCallback Error! Get Response with http error! Url: " + m_Fault.Url("missing")));
}

TEST_F(DownloadTest, StopTask) {
    m_Fault.Route("/stall", [this](const ovtest::HttpFaultServer::Request&, ovtest::HttpFaultServer::Connection& c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n" + std::string(3000, 'x'));
        m_Gate.WaitFor(1);
    });
    ASSERT_TRUE(m_Fault.Start());
    DownloadResult running, waiting, after;
    const int runningId = Download(m_Fault.Url("stall"), Out("stall.bin"), false, running);
    const int waitingId = Download(m_Nginx.Url("small.txt"), Out("waiting.txt"), false, waiting);
    Download(m_Nginx.Url("small.txt"), Out("after.txt"), false, after);

    // A task that has not started leaves the queue without a callback.
    Manager().StopTask(waitingId);
    EXPECT_EQ(Manager().TaskCount(), 2u);

    ASSERT_TRUE(Pump([&] { return Manager().GetTaskDownloadLength(runningId) == 3000; }));
    EXPECT_EQ(Manager().GetDownloadedSize(), 3000);
    Manager().StopTask(runningId);
    ASSERT_TRUE(Pump([&] { return after.called; }));
    EXPECT_TRUE(running.called);
    EXPECT_FALSE(running.success);
    EXPECT_EQ(m_Dir.ReadFile("out/stall.bin"), std::string(3000, 'x'));
    EXPECT_FALSE(waiting.called);
    EXPECT_FALSE(fs::exists(Out("waiting.txt")));
    EXPECT_TRUE(after.success);
    EXPECT_EQ(Manager().GetTaskDownloadLength(runningId), 0) << "no such task any more";
}

TEST_F(DownloadTest, SpeedWindowAndSilenceTimeOutFollowTheClock) {
    std::atomic<std::int64_t> now{1000};
    Manager().SetMillisecondClock([&now] { return now.load(); });
    m_Fault.Route("/trickle", [this](const ovtest::HttpFaultServer::Request&, ovtest::HttpFaultServer::Connection& c) {
        c.Send("HTTP/1.1 200 OK\r\nContent-Length: 10000\r\n\r\n");
        if (m_Gate.WaitFor(1)) c.Send(std::string(4000, 'y'));
        if (m_Gate.WaitFor(2)) c.Send(std::string(3000, 'y'));
        m_Gate.WaitFor(3);
    });
    ASSERT_TRUE(m_Fault.Start());
    DownloadResult r;
    Download(m_Fault.Url("trickle"), Out("trickle.bin"), false, r);
    m_Gate.Open(1);
    ASSERT_TRUE(Pump([] { return Manager().GetDownloadedSize() == 4000; }));

    now = 2001;  // past the window: the next step begins a new one
    Manager().Update();
    EXPECT_EQ(Manager().GetDownloadSpeed(), 0.0f) << "no time has passed in the new window";
    m_Gate.Open(2);
    ASSERT_TRUE(Pump([] { return Manager().GetDownloadedSize() == 7000; }));
    now = 2501;
    EXPECT_FLOAT_EQ(Manager().GetDownloadSpeed(), 3000.0f / 0.5f);

    now = 2501 + OVDownloadManager::DefaultDownloadTimeout + 1;
    ASSERT_TRUE(Pump([&] { return r.called; }));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(m_Dir.ReadFile("out/trickle.bin"), std::string(4000, 'y') + std::string(3000, 'y'));
}

}  // namespace
