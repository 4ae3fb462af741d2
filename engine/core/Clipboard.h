#pragma once
// The system clipboard: one text for the process. The host may keep it somewhere (the player
// keeps it in a file); every change goes to the host's handler.

#include <functional>
#include <string>

namespace engine {

class Clipboard {
public:
    // "" until something is copied.
    static const std::string& text();
    // Replaces the text ("" clears it) and tells the change handler.
    static void SetText(std::string text);

    static void SetChangeHandler(std::function<void(const std::string&)> handler);

    // Keeps the clipboard in a file: its content becomes the text now when the file exists, and
    // every change rewrites it whole (a temporary file beside it, then a rename, so a reader
    // never sees half a text). False with a reason when the file is there but cannot be read.
    static bool BindFile(const std::string& path, std::string* error);

    static void ResetForTests();
};

}  // namespace engine
