#pragma once
// The engine's console: the lines the authoring tools and a few scene scripts write for
// whoever watches the engine, apart from the game's log (OVLogManager and its sinks never see
// them, and these lines never reach the log file).
//
// Each line has a level, information or error. The host decides where lines go: `ovplayer
// --console FILE` writes them to FILE as "INFO: text" or "ERROR: text", one line each, flushed
// as written; without a file they go nowhere. An observer (tests, a host's own window) is told
// every line as well. Lines may come from any thread.

#include <functional>
#include <string>
#include <string_view>

namespace engine {

enum class ConsoleLevel { Info, Error };

class Console {
public:
    using Handler = std::function<void(ConsoleLevel, std::string_view)>;

    static void Log(std::string_view message);
    static void LogError(std::string_view message);
    static void Write(ConsoleLevel level, std::string_view message);

    // Lines from now on go to the file at path (created, or emptied when it is there); false,
    // with the reason, when it cannot be opened (the file in use before stays in use).
    static bool OpenFile(const std::string& path, std::string* error);
    // Closes the file: later lines go to the observer only.
    static void CloseFile();

    // One observer of every line; null removes it.
    static void SetHandler(Handler handler);

    // "INFO" or "ERROR".
    static const char* LevelName(ConsoleLevel level);
};

}  // namespace engine
