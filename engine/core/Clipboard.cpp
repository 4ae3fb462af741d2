/*
 * Holds one text for the process and passes each SetText to a single change handler. BindFile uses
 * that same handler slot to mirror the text to disk, so binding a file and setting a handler
 * replace one another, the later call winning.
 */
#include "engine/core/Clipboard.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "engine/core/Engine.h"

namespace engine {

namespace {

struct ClipboardState {
    std::string text;
    std::function<void(const std::string&)> onChange;
};

ClipboardState& State() {
    static ClipboardState s_state;
    return s_state;
}

bool WriteWhole(const std::filesystem::path& path, const std::string& text) {
    const std::filesystem::path temp = path.string() + ".tmp";
    std::error_code ec;
    {
        // Scoped so that the stream is closed before the rename below, which Windows can refuse
        // for a file still open.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        out.flush();
        if (!out) ec = std::make_error_code(std::errc::io_error);
    }
    if (!ec) std::filesystem::rename(temp, path, ec);
    if (ec) std::filesystem::remove(temp, ec);
    return !ec;
}

}  // namespace

const std::string& Clipboard::text() { return State().text; }

void Clipboard::SetText(std::string text) {
    State().text = std::move(text);
    if (State().onChange) State().onChange(State().text);
}

void Clipboard::SetChangeHandler(std::function<void(const std::string&)> handler) {
    State().onChange = std::move(handler);
}

bool Clipboard::BindFile(const std::string& path, std::string* error) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) {
        std::ifstream in(path, std::ios::binary);
        // On Linux a directory can be opened for reading without an error, hence the separate
        // test.
        if (!in || std::filesystem::is_directory(path, ec)) {
            if (error) *error = "cannot read " + path;
            return false;
        }
        // Assigned directly, not through SetText, so loading does not call the handler set
        // earlier.
        State().text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    State().onChange = [file = std::filesystem::path(path)](const std::string& text) {
        if (!WriteWhole(file, text)) Engine::LogError("Clipboard: cannot write " + file.string());
    };
    return true;
}

void Clipboard::ResetForTests() { State() = ClipboardState{}; }

}  // namespace engine
