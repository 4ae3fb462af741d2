#pragma once
// The calling thread's call stack as text, for the few error lines that carry one. Frames are
// named with their function and, where the binary has line tables (every build keeps them),
// their source file and line. Capturing and resolving cost far more than a log line: call it
// only when such an error is written, never on a path that runs every frame.

#include <cstddef>
#include <string>

namespace engine {

// One line per frame, each "\n  at <function> (<file>:<line>)", or "\n  at <function> [<address>]"
// where the binary knows no line for it; the innermost frame first. Frame 0 is the caller of
// StackTraceText; `skip` leaves out that many further frames (a helper that writes the line on
// its caller's behalf). At most `maxFrames` frames are written.
std::string StackTraceText(std::size_t skip = 0, std::size_t maxFrames = 64);

}  // namespace engine
