set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

add_compile_options(-O2 -Wall -Wextra -Werror -ffunction-sections)
add_link_options(-Wl,--gc-sections -Wl,--as-needed)
# Designated initializers leave fields out on purpose; the other two misfire inside the standard
# library under GCC 12.
add_compile_options(-Wno-missing-field-initializers)
add_compile_options("$<$<CXX_COMPILER_ID:GNU>:-Wno-restrict;-Wno-maybe-uninitialized>")

set(ORVU_SANITIZERS "" CACHE STRING "The value of -fsanitize=, or empty for none")
if(ORVU_SANITIZERS)
  add_compile_options(-O1 -g -Wno-error -fsanitize=${ORVU_SANITIZERS} -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${ORVU_SANITIZERS})
endif()

# The fuzz targets of fuzz/ need clang, and the code they reach compiled for coverage.
option(ORVU_FUZZ "Build the fuzz targets (clang only)" OFF)
if(ORVU_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ORVU_FUZZ needs clang: configure with the preset fuzz.")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

find_program(CCACHE ccache)
if(CCACHE)
  # Without this sloppiness ccache passes over every file that uses a precompiled header.
  set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
endif()

find_program(MOLD mold)
if(MOLD)
  add_link_options(-fuse-ld=mold)
endif()
