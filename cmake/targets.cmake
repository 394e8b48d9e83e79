find_package(GTest REQUIRED)
find_package(PkgConfig REQUIRED)
include(GoogleTest)
enable_testing()

set(ORVU_PRECOMPILED_HEADERS
  <algorithm> <chrono> <filesystem> <functional> <map> <memory> <mutex> <optional> <ranges> <set>
  <string> <thread> <unordered_map> <variant> <vector> <fmt/format.h> <nlohmann/json.hpp>)

# Sets `sources` to the program's own C++ files below `folder`: no tests, nothing in a `testing`
# folder.
function(orvu_find_sources sources folder)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS ${folder}/*.cpp)
  list(FILTER found EXCLUDE REGEX "_test\\.cpp$|/testing/[^/]*$")
  set(${sources} ${found} PARENT_SCOPE)
endfunction()

# What the sanitizers of the build are to leave alone in the system's libraries.
set(ORVU_TEST_ENVIRONMENT "")
if(ORVU_SANITIZERS MATCHES "address")
  set(ORVU_TEST_ENVIRONMENT
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/leaks.supp")
elseif(ORVU_SANITIZERS MATCHES "thread")
  set(ORVU_TEST_ENVIRONMENT
      "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizers/races.supp")
endif()

# Makes the executable build/tests/`name` from the tests below `folder`, if there are any, and the
# fixtures in its `testing` folders. Further arguments are the libraries under test.
function(orvu_add_tests name folder)
  file(GLOB_RECURSE tests CONFIGURE_DEPENDS ${folder}/*.cpp)
  list(FILTER tests INCLUDE REGEX "_test\\.cpp$|/testing/[^/]*$")
  if(NOT tests)
    return()
  endif()
  add_executable(${name} ${tests})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARGN} orvu_testing GTest::gmock_main)
  target_precompile_headers(${name} REUSE_FROM orvu_testing)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
    PROPERTIES TIMEOUT 300 ENVIRONMENT "${ORVU_TEST_ENVIRONMENT}"
    WORKING_DIRECTORY ${PROJECT_SOURCE_DIR})
endfunction()

# Compiles the files below `folder` into `target`. `function`, declared as
# `std::span<const EmbeddedFile> function();`, lists them; see base/embedded.h.
function(orvu_embed target function folder)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${folder} ${folder}/*)
  list(TRANSFORM files PREPEND ${folder}/ OUTPUT_VARIABLE paths)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${function}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DFUNCTION=${function} -DFOLDER=${folder} -DOUTPUT=${output}
            "-DFILES=${files}" -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    DEPENDS ${paths} ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()

# Compiles files of the system into `target` under names of our own: each argument after
# `function` is "name=path". `function` lists them as `orvu_embed` does.
function(orvu_embed_as target function)
  set(names "")
  set(paths "")
  foreach(pair IN LISTS ARGN)
    string(REGEX MATCH "^([^=]+)=(.+)$" matched "${pair}")
    if(NOT EXISTS "${CMAKE_MATCH_2}")
      message(FATAL_ERROR "${CMAKE_MATCH_2} is missing; scripts/setup installs it.")
    endif()
    list(APPEND names ${CMAKE_MATCH_1})
    list(APPEND paths ${CMAKE_MATCH_2})
  endforeach()
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${function}.cpp)
  add_custom_command(OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DFUNCTION=${function} -DOUTPUT=${output}
            "-DFILES=${names}" "-DSOURCES=${paths}" -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    DEPENDS ${paths} ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
    VERBATIM)
  target_sources(${target} PRIVATE ${output})
endfunction()
