/*
 * Sends each line to an optional file and an optional observer, both kept in one state behind a
 * mutex. Write serves both levels: it writes and flushes the line under the lock, takes a share of
 * the handler, and calls it after unlocking. Opening, closing and handler changes take the same
 * lock, so they fall between lines in the file, never inside one.
 */
#include "engine/core/Console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>

namespace engine {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

struct ConsoleState {
    std::mutex lock;
    std::unique_ptr<std::FILE, FileCloser> file;
    // Shared, so a handler replaced on another thread lives until a call already begun has
    // returned.
    std::shared_ptr<const Console::Handler> handler;
};

ConsoleState& State() {
    static ConsoleState s;
    return s;
}

}  // namespace

const char* Console::LevelName(ConsoleLevel level) { return level == ConsoleLevel::Error ? "ERROR" : "INFO"; }

void Console::Log(std::string_view message) { Write(ConsoleLevel::Info, message); }

void Console::LogError(std::string_view message) { Write(ConsoleLevel::Error, message); }

void Console::Write(ConsoleLevel level, std::string_view message) {
    ConsoleState& s = State();
    std::shared_ptr<const Handler> handler;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        if (s.file) {
            std::FILE* f = s.file.get();
            const char* name = LevelName(level);
            std::fwrite(name, 1, std::strlen(name), f);
            std::fwrite(": ", 1, 2, f);
            std::fwrite(message.data(), 1, message.size(), f);
            std::fputc('\n', f);
            std::fflush(f);
        }
        handler = s.handler;
    }
    // Outside the lock, so an observer may write to the console itself.
    if (handler && *handler) (*handler)(level, message);
}

bool Console::OpenFile(const std::string& path, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    ConsoleState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Closes the file used before, only now that the new one is known to be open.
    s.file.reset(f);
    return true;
}

void Console::CloseFile() {
    ConsoleState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    s.file.reset();
}

void Console::SetHandler(Handler handler) {
    ConsoleState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // A Write that took its share earlier may still call the old handler after this returns.
    s.handler = handler ? std::make_shared<const Handler>(std::move(handler)) : nullptr;
}

}  // namespace engine
