# Compiler launcher, linker and warnings shared by every target.
find_program(OV_CCACHE ccache)
if(OV_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${OV_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${OV_CCACHE})
endif()

find_program(OV_MOLD mold)
if(OV_MOLD)
  add_link_options(-fuse-ld=mold)
endif()

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

add_compile_options(-Wall -Wextra)

# Release builds keep line tables (no variable or type information): the call stacks of error
# lines name files and lines (engine/core/StackTrace). Debug information never changes the code
# GCC makes, so the player runs as fast as without it.
string(APPEND CMAKE_C_FLAGS_RELEASE " -g1")
string(APPEND CMAKE_CXX_FLAGS_RELEASE " -g1")


if(OV_SANITIZE)
  add_compile_options(-fsanitize=${OV_SANITIZE} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${OV_SANITIZE})
  if(OV_SANITIZE MATCHES "undefined")
    # GCC leaves float-to-integer overflow out of "undefined"; readers of outside numbers
    # (1e30 as a size) must be caught by it too.
    add_compile_options(-fsanitize=float-cast-overflow -fno-sanitize-recover=undefined,float-cast-overflow)
    add_link_options(-fsanitize=float-cast-overflow)
  endif()
endif()

# Every source file of a folder belongs to its target; new files need no edit here.
function(ov_glob_sources out dir)
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  set(${out} ${_srcs} PARENT_SCOPE)
endfunction()

# The fuzz build: every library carries libFuzzer's coverage hooks and the address and
# undefined-behaviour sanitizers; only the programs in fuzz/ link libFuzzer's main.
if(OV_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "OV_FUZZ needs clang (configure with CMAKE_CXX_COMPILER=clang++-19)")
  endif()
  if(OV_SANITIZE)
    message(FATAL_ERROR "OV_FUZZ brings its own sanitizers; leave OV_SANITIZE empty")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
