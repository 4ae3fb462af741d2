# Libraries from Debian's packages (see scripts/install-deps.sh).
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(pugixml REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(PNG REQUIRED)
pkg_check_modules(LIBZIP REQUIRED IMPORTED_TARGET libzip)
pkg_check_modules(LIBCURL REQUIRED IMPORTED_TARGET libcurl)
pkg_check_modules(PROTOBUF REQUIRED IMPORTED_TARGET protobuf)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)

# Bullet's collision layer only (ray and shape queries; no dynamics). Its .pc file lists the
# dynamics and soft-body libraries too, so the two needed ones are linked by name.
pkg_check_modules(BULLET REQUIRED bullet)
add_library(ov_bullet INTERFACE)
target_include_directories(ov_bullet SYSTEM INTERFACE ${BULLET_INCLUDE_DIRS})
target_link_libraries(ov_bullet INTERFACE BulletCollision LinearMath)

# The interpreter: LuaJIT by default, or Debian's Lua 5.1 built as C++, so the
# host stays on the plain 5.1 API.
add_library(ov_lua INTERFACE)
if(OV_LUA STREQUAL "luajit")
  pkg_check_modules(LUA REQUIRED IMPORTED_TARGET luajit)
  target_compile_definitions(ov_lua INTERFACE OV_LUA_LUAJIT=1)
elseif(OV_LUA STREQUAL "lua51")
  pkg_check_modules(LUA REQUIRED IMPORTED_TARGET lua5.1-c++)
  target_compile_definitions(ov_lua INTERFACE OV_LUA_CXX=1)
else()
  message(FATAL_ERROR "OV_LUA must be luajit or lua51, not '${OV_LUA}'")
endif()
target_link_libraries(ov_lua INTERFACE PkgConfig::LUA)

# LPeg from Debian, linked directly: its .pc file would pull in the plain Lua library. Static
# builds take the archive; shared builds the shared object, since the archive is not built for
# position-independent code (it resolves the Lua API from whichever interpreter is loaded).
if(OV_LIBRARY_KIND STREQUAL "SHARED")
  find_library(OV_LPEG_LIBRARY NAMES liblua5.1-lpeg.so lua5.1-lpeg REQUIRED)
else()
  find_library(OV_LPEG_LIBRARY NAMES liblua5.1-lpeg.a lua5.1-lpeg REQUIRED)
endif()
add_library(ov_lpeg INTERFACE)
target_link_libraries(ov_lpeg INTERFACE ${OV_LPEG_LIBRARY} ov_lua)

# Navigation meshes: Detour from librecast-dev (headers under recastnavigation/, no .pc file).
find_library(OV_DETOUR_LIBRARY NAMES Detour REQUIRED)
# Recast builds navigation meshes from geometry (a scene's "navmesh": {"build": ...}).
find_library(OV_RECAST_LIBRARY NAMES Recast REQUIRED)
find_path(OV_RECAST_INCLUDE recastnavigation/DetourNavMesh.h REQUIRED)
add_library(ov_detour INTERFACE)
target_link_libraries(ov_detour INTERFACE ${OV_DETOUR_LIBRARY} ${OV_RECAST_LIBRARY})
target_include_directories(ov_detour SYSTEM INTERFACE ${OV_RECAST_INCLUDE})

# Call stacks of error lines (engine/core/StackTrace): Boost.Stacktrace with its libbacktrace back
# end, which reads the binary's own line tables. Debian's shared library carries libbacktrace;
# its archive (taken by static builds, so the player stays self-contained) leaves it to GCC's
# own libbacktrace.a.
find_path(OV_BOOST_STACKTRACE_INCLUDE boost/stacktrace.hpp REQUIRED)
add_library(ov_stacktrace INTERFACE)
target_include_directories(ov_stacktrace SYSTEM INTERFACE ${OV_BOOST_STACKTRACE_INCLUDE})
if(OV_LIBRARY_KIND STREQUAL "SHARED")
  find_library(OV_BOOST_STACKTRACE_LIBRARY NAMES libboost_stacktrace_backtrace.so boost_stacktrace_backtrace REQUIRED)
  target_link_libraries(ov_stacktrace INTERFACE ${OV_BOOST_STACKTRACE_LIBRARY})
else()
  find_library(OV_BOOST_STACKTRACE_LIBRARY NAMES libboost_stacktrace_backtrace.a boost_stacktrace_backtrace REQUIRED)
  target_link_libraries(ov_stacktrace INTERFACE ${OV_BOOST_STACKTRACE_LIBRARY} backtrace ${CMAKE_DL_LIBS})
endif()

if(OV_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
if(OV_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()
