#pragma once
// What the fuzz targets share: a scratch folder of the process, removed at exit, and a game tree
// in it whose data, update and writable folders resolve the way the client's do, so that the
// configuration readers can be given a file at the path they read; for the targets that make
// bundle objects and step the engine, the registration of everything a bundle may carry and a
// way to clear the world after an input.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lualib/LuaApi.h"

// An oracle of a fuzz target: a false condition is a finding, reported with its place.
#define OVFUZZ_CHECK(condition)                                                                          \
    do {                                                                                                 \
        if (!(condition)) {                                                                              \
            std::fprintf(stderr, "finding: %s:%d: oracle failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                                \
        }                                                                                                \
    } while (false)

namespace ovfuzz {

// The process's scratch folder (made on first use under $TMPDIR, removed at exit), without a
// trailing "/". Each fuzzing process has its own, so parallel runs never share files.
const std::string& Scratch();

// Writes the bytes to the path, replacing the file; aborts when it cannot (the run would test
// nothing).
void WriteFile(const std::string& path, const std::uint8_t* data, std::size_t size);
void WriteFile(const std::string& path, const std::string& text);
// Removes the file or folder tree at the path, if any.
void Remove(const std::string& path);

// A Lua interpreter with the standard libraries whose memory comes from malloc, so that the
// sanitizers see into it (the leak checker cannot look inside the interpreter's own allocator,
// and would take C++ objects held only by Lua values for leaks).
lua_State* NewLuaState();

// Sets the data path to a tree in the scratch folder and installs the Android bridge (its data,
// update and writable folders all under the tree), once per process.
void UseGameTree();
// The path the client reads a data file from (gameconfig/...), in the game tree.
std::string DataFile(const std::string& relative);
// The path of a file in the writable folder (tempdata/...), in the game tree.
std::string WritableFile(const std::string& relative);

// Registers every component type and bundle object kind the player registers (the engine's,
// the effects', the voxel nodes', the UI's, the cutscene's), once per process. A static build
// links only what is referenced, so the targets register them by name.
void RegisterBundleTypes();

// Destroys the roots of every scene (the kept-on-load ones too), steps one frame, so that what
// the objects had queued is let go, and unloads the unused assets. Not Engine::Reset: a reset
// keeps a record of the scene it leaves, and memory kept from one input to the next makes the
// fuzzer run its leak check after every input.
void ClearWorld();

}  // namespace ovfuzz
