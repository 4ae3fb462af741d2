/*
 * Turns the command line into a PlayerOptions in two steps that must run in order.
 * ParsePlayerOptions walks the arguments once, left to right, and stores what it accepts;
 * ResolvePlayerPaths then derives the engine paths still empty. The second step waits for the
 * whole list because an explicit path may come after --root, and because --help has to work with
 * no path given. Both report failure by returning false with a reason in *error, and leave
 * printing and exit codes to the caller.
 */
#include "app/PlayerOptions.h"

#include <charconv>
#include <cmath>

namespace {

// Moves the caller's index onto the value, so that the loop's own ++i then steps past it: for
// "--frames 10" at i = 0, i becomes 1 here and 2 in the loop. The next argument is taken whatever
// it looks like, even with leading dashes. When none is left, i and *value stay as they were.
bool TakeValue(const std::vector<std::string>& args, std::size_t& i, const std::string& name, std::string* value,
               std::string* error) {
    if (i + 1 >= args.size()) {
        *error = "option " + name + " needs a value";
        return false;
    }
    *value = args[++i];
    return true;
}

}  // namespace

// The adjacent literals join into one static string, which the caller must not free. The defaults
// named in it are written by hand, so a change in PlayerOptions or ResolvePlayerPaths has to be
// repeated here.
const char* PlayerUsage() {
    return "usage: ovplayer [options]\n"
           "Runs the client headless on a game data tree.\n"
           "\n"
           "  --root DIR               game data tree; the engine paths default to DIR/bin/data,\n"
           "                           DIR/streamingassets and DIR/persistent\n"
           "  --data-path D            the engine's application data path (game data lies at D/../../)\n"
           "  --streaming-assets S     the streaming-assets folder\n"
           "  --persistent-data P      the persistent-data folder (preferences)\n"
           "  --platform NAME          linux|windows|editor|android|iphone (default linux)\n"
           "  --frames N               run N frames, then quit through the quit step\n"
           "  --dt SECONDS             fixed frame time; without it real time at 30 frames a second\n"
           "  --native-trace FILE      write every call into the native side, one JSON object per line\n"
           "  --native-script FILE     answers the native side gives and messages it sends (JSON)\n"
           "  --input-script FILE      keys, axes, mouse and touches played frame by frame (JSON)\n"
           "  --network KIND           none|carrier|lan: the network the device reports (default lan)\n"
           "  --update-prompt ANSWER   wait|accept|refuse: how the update dialog's prompts are answered\n"
           "                           (default wait: a prompt waits for the player, as on a device)\n"
           "  --app-version TEXT       the application's version text (default: the build's)\n"
           "  --url-log FILE           write every link the scripts open, one JSON object per line;\n"
           "                           the player itself opens no link\n"
           "  --clipboard FILE         the clipboard's text: read at start when FILE exists,\n"
           "                           rewritten on every change\n"
           "  --seed N                 seed of the random numbers (default: from the clock, logged)\n"
           "  --device-model TEXT      the device model name the system reports (default: the machine's)\n"
           "  --scene-dump FRAME:FILE  after frame FRAME write the scene graph as JSON to FILE\n"
           "                           (repeatable; FRAME \"end\": after the run's last frame)\n"
           "  --local-player X,Y,Z     the local player stands at that point with a model object\n"
           "  --console FILE           write the engine console's lines (info and error) to FILE\n"
           "  --help                   this text\n";
}

// Fields are written as their options are met, so after a failure *out holds the options before
// the bad one. A repeated option overwrites the earlier value, except --scene-dump, which adds to
// a list. --help does not end the walk: a bad option after it still fails. An empty list succeeds
// and leaves the defaults.
bool ParsePlayerOptions(const std::vector<std::string>& args, PlayerOptions* out, std::string* error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        std::string v;
        if (a == "--help" || a == "-h") {
            out->help = true;
        } else if (a == "--root") {
            if (!TakeValue(args, i, a, &out->root, error)) return false;
        } else if (a == "--data-path") {
            if (!TakeValue(args, i, a, &out->dataPath, error)) return false;
        } else if (a == "--streaming-assets") {
            if (!TakeValue(args, i, a, &out->streamingAssets, error)) return false;
        } else if (a == "--persistent-data") {
            if (!TakeValue(args, i, a, &out->persistentData, error)) return false;
        } else if (a == "--native-trace") {
            if (!TakeValue(args, i, a, &out->nativeTrace, error)) return false;
        } else if (a == "--native-script") {
            if (!TakeValue(args, i, a, &out->nativeScript, error)) return false;
        } else if (a == "--input-script") {
            if (!TakeValue(args, i, a, &out->inputScript, error)) return false;
        } else if (a == "--app-version") {
            if (!TakeValue(args, i, a, &v, error)) return false;
            // appVersion is an optional, so an empty text would count as given and replace the
            // build's version.
            if (v.empty()) {
                *error = "--app-version needs a version text";
                return false;
            }
            out->appVersion = v;
        } else if (a == "--console") {
            if (!TakeValue(args, i, a, &out->console, error)) return false;
            // The host reads an empty console path as "not given"; without this check an empty
            // argument would be ignored silently.
            if (out->console.empty()) {
                *error = "--console needs a file";
                return false;
            }
        } else if (a == "--url-log") {
            if (!TakeValue(args, i, a, &out->urlLog, error)) return false;
        } else if (a == "--clipboard") {
            if (!TakeValue(args, i, a, &out->clipboard, error)) return false;
        } else if (a == "--platform") {
            if (!TakeValue(args, i, a, &v, error)) return false;
            if (!engine::Application::ParsePlatform(v, out->platform)) {
                *error = "unknown platform '" + v + "' (linux, windows, editor, android, iphone)";
                return false;
            }
        } else if (a == "--network") {
            if (!TakeValue(args, i, a, &v, error)) return false;
            if (!engine::Application::ParseReachability(v, out->network)) {
                *error = "unknown network '" + v + "' (none, carrier, lan)";
                return false;
            }
        } else if (a == "--update-prompt") {
            if (!TakeValue(args, i, a, &v, error)) return false;
            // Checked here because the host maps every text other than "accept" and "refuse" to
            // waiting, so a misspelt answer would otherwise pass as "wait".
            if (v != "wait" && v != "accept" && v != "refuse") {
                *error = "unknown prompt answer '" + v + "' (wait, accept, refuse)";
                return false;
            }
            out->updatePrompt = v;
        } else if (a == "--frames") {
            if (!TakeValue(args, i, a, &v, error)) return false;
            long long n = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            // from_chars stops at the first character it cannot use, so "12x" yields 12 with p on
            // the x; comparing p with the end rejects it. Empty text and overflow show up in ec.
            // Zero is allowed and runs no frame.
            if (ec != std::errc() || p != v.data() + v.size() || n < 0) {
                *error = "--frames needs a whole number of frames, not '" + v + "'";
                return false;
            }
            out->frames = n;
        } else if (a == "--seed") {
            if (!TakeValue(args, i, a, &v, error)) return false;
            int n = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
            // Parsing straight into an int makes 2147483648 fail as out of range instead of
            // wrapping. Negative seeds are accepted.
            if (ec != std::errc() || p != v.data() + v.size()) {
                *error = "--seed needs a whole number within the range of int, not '" + v + "'";
                return false;
            }
            out->seed = n;
        } else if (a == "--device-model") {
            if (!TakeValue(args, i, a, &v, error)) return false;
            out->deviceModel = v;
        } else if (a == "--local-player") {
            if (!TakeValue(args, i, a, &v, error)) return false;
            std::array<float, 3> at{};
            std::size_t from = 0;
            bool ok = true;
            // For "1,-2.5,3" the parts end at 1, 6 and 8, the last being the text's length. Since
            // the third part runs to the end, a fourth number leaves p on its comma and fails.
            for (int k = 0; k < 3 && ok; ++k) {
                const std::size_t comma = k < 2 ? v.find(',', from) : v.size();
                if (comma == std::string::npos) {
                    ok = false;
                    break;
                }
                auto [p, ec] = std::from_chars(v.data() + from, v.data() + comma, at[static_cast<std::size_t>(k)]);
                // An empty part, as in "1,,3", fails through ec. from_chars also reads "inf" and
                // "nan", hence the finite test.
                ok = ec == std::errc() && p == v.data() + comma && std::isfinite(at[static_cast<std::size_t>(k)]);
                from = comma + 1;
            }
            if (!ok) {
                *error = "--local-player needs three numbers X,Y,Z, not '" + v + "'";
                return false;
            }
            out->localPlayer = at;
        } else if (a == "--scene-dump") {
            if (!TakeValue(args, i, a, &v, error)) return false;
            engine::SceneDumpRequest request;
            if (!engine::ParseSceneDumpRequest(v, &request, error)) {
                *error = "--scene-dump " + *error;
                return false;
            }
            out->sceneDumps.push_back(std::move(request));
        } else if (a == "--dt") {
            if (!TakeValue(args, i, a, &v, error)) return false;
            double d = 0;
            auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), d);
            // Written as !(d > 0) so that NaN, which compares false with everything, is rejected
            // along with zero and negatives.
            if (ec != std::errc() || p != v.data() + v.size() || !(d > 0) || !std::isfinite(d)) {
                *error = "--dt needs a positive number of seconds, not '" + v + "'";
                return false;
            }
            // Once set, the host passes this step to every frame and neither sleeps nor reads the
            // clock for it.
            out->dt = d;
        } else {
            *error = "unknown option '" + a + "' (see --help)";
            return false;
        }
    }
    return true;
}

// Paths are joined as text, without touching the disk. Explicit paths win: root "g" with only a
// data path given derives "g/streamingassets" and "g/persistent".
bool ResolvePlayerPaths(PlayerOptions* o, std::string* error) {
    // Tested before anything is filled in, so a failure leaves the options unchanged. With all
    // three paths given the root may be empty.
    if (o->root.empty() && (o->dataPath.empty() || o->streamingAssets.empty() || o->persistentData.empty())) {
        *error = "give --root DIR, or all of --data-path, --streaming-assets and --persistent-data";
        return false;
    }
    if (o->dataPath.empty()) o->dataPath = o->root + "/bin/data";
    if (o->streamingAssets.empty()) o->streamingAssets = o->root + "/streamingassets";
    if (o->persistentData.empty()) o->persistentData = o->root + "/persistent";
    return true;
}
