#pragma once
// The player's key bindings: each default key code maps to the key the player
// chose. Kept in "tempdata/keycode.cfg" in the writable folder, one line per
// binding ("<default> <configured>\r\n", decimal key codes, in the order the
// keys were first bound), read in boot state 1, rewritten whenever a binding
// changes and deleted when every binding is cleared.
//
// The file is replaced whole: the new bindings go to a temporary file that is
// then renamed over the old one, so a crash mid-write never loses the stored
// bindings. Main thread only.

#include <cstdint>
#include <utility>
#include <vector>

class OVKeyCodeConfig {
public:
    static constexpr const char* Path_KeyCodeConfig = "tempdata/keycode.cfg";

    // Made on first use.
    static OVKeyCodeConfig& Instance();

    // Empties the mapping and reads the file. A missing or unreadable file gives an empty
    // mapping. Lines that are not exactly two decimal 32-bit numbers separated by one
    // space are skipped; a default key bound on two lines takes the later binding.
    void Init();

    // The configured key for code, or code itself when it has no binding.
    std::int32_t GetKeyCodeSetting(std::int32_t code) const;

    // Binds a key and rewrites the file; an unchanged binding leaves the file alone. When
    // the file cannot be written, the binding still holds in memory and the next
    // successful write stores every binding.
    void SetKeyCodeConfig(std::int32_t defaultcode, std::int32_t configcode);

    // Empties the mapping and deletes the file; a failing delete is ignored.
    void ClearallKeyCodeSetting();

    // The bindings in file order.
    const std::vector<std::pair<std::int32_t, std::int32_t>>& Bindings() const { return keyCodeDictionary; }

private:
    OVKeyCodeConfig() = default;

    bool WriteFile() const;

    std::vector<std::pair<std::int32_t, std::int32_t>> keyCodeDictionary;
};
