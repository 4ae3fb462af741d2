#include "engine/core/StackTrace.h"

#include <cstdint>
#include <cstdio>

// The library is linked (its libbacktrace back end reads the binary's own DWARF line tables, so
// no outside program runs); only this file sees its headers.
#define BOOST_STACKTRACE_LINK
#include <boost/stacktrace.hpp>

namespace engine {

// Kept out of line: its own frame is the one left out below, whatever the optimiser does with
// its callers.
__attribute__((noinline)) std::string StackTraceText(std::size_t skip, std::size_t maxFrames) {
    std::string text;
    try {
        // Frame 0 of the capture is this function.
        const boost::stacktrace::stacktrace trace(skip + 1, maxFrames);
        for (const boost::stacktrace::frame& returnTo : trace) {
            // Every frame kept is a return address: the instruction after the call, which may
            // belong to the next line (or, after a call that never returns, to the next
            // function). The byte before it lies inside the call.
            const auto address = reinterpret_cast<std::uintptr_t>(returnTo.address());
            const boost::stacktrace::frame frame(reinterpret_cast<const void*>(address - 1));
            std::string name = frame.name();
            if (name.empty()) name = "?";
            text += "\n  at ";
            text += name;
            const std::size_t line = frame.source_line();
            if (line != 0) {
                text += " (";
                text += frame.source_file();
                text += ':';
                text += std::to_string(line);
                text += ')';
            } else {
                char hex[32];
                std::snprintf(hex, sizeof hex, "%p", returnTo.address());
                text += " [";
                text += hex;
                text += ']';
            }
        }
    } catch (...) {
        // Out of memory while describing the stack: the error line goes out with what was made.
    }
    return text;
}

}  // namespace engine
