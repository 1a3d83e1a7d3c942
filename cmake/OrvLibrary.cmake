# orv_library(<name> [DEPS <libs...>] [TEST_DEPS <libs...>]
#             [TEST_ENVIRONMENT <NAME=value...>] [TEST_FIXTURES <fixtures...>])
#
# One static library per folder: every .cpp of the folder except the *_test.cpp
# files. The tests beside the sources form one test executable per library,
# registered with CTest test by test and once whole (orv_whole_test_run);
# TEST_ENVIRONMENT adds to their environment and TEST_FIXTURES names the
# CTest fixtures they require.

include(${CMAKE_CURRENT_LIST_DIR}/OrvPrecompiledHeaders.cmake)

# The environment every test runs in.
set(ORV_TEST_ENVIRONMENT QT_QPA_PLATFORM=offscreen ORV_ACP=1252 LANG=en_US.UTF-8)

# orv_whole_test_run(<test executable> <working directory> [ENVIRONMENT <NAME=value...>]
#                    [FIXTURES <fixtures...>])
#
# Runs the whole test executable once in one process, as a developer runs it,
# so that a test which leaves state behind for the next one fails in CTest
# too; the test-by-test runs cannot see that. Labelled "whole": the sanitizer run
# runs only these.
function(orv_whole_test_run target directory)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT;FIXTURES" ${ARGN})
  add_test(NAME ${target}:whole COMMAND ${target} WORKING_DIRECTORY ${directory})
  # A high cost starts the long whole runs first, so they do not trail the rest.
  set_tests_properties(${target}:whole PROPERTIES ENVIRONMENT "${ARG_ENVIRONMENT}" LABELS whole COST 1000)
  if(ARG_FIXTURES)
    set_tests_properties(${target}:whole PROPERTIES FIXTURES_REQUIRED "${ARG_FIXTURES}")
  endif()
endfunction()

# orv_unity_build(<target>)
#
# Compiles the target's sources in groups, each group as one source: the
# headers and the inline code they share are then compiled once per group
# rather than once per source, which halves the time of a test program. A
# group of eight keeps two cores busy on the larger targets. The files of a
# group see each other's file-local helpers: a helper that two test files
# need lives in a header, and helpers of one name that differ get names of
# their own. GCC's warning about a class with a base from an unnamed
# namespace in an included file is meant for headers; in a group every source
# is an included file.
function(orv_unity_build target)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
  orv_separate_resource_string_clashes(${target})
endfunction()

# orv_separate_resource_string_clashes(<target>)
#
# A resource string's variable carries the name its translations are keyed
# by (module and name), so two sources of one target may declare variables of
# one name for texts of their own. A source that declares a name an earlier
# source of the target declared is compiled on its own, outside the groups.
function(orv_separate_resource_string_clashes target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(folder ${target} SOURCE_DIR)
  set(declared "")
  foreach(source ${sources})
    get_filename_component(source ${source} ABSOLUTE BASE_DIR ${folder})
    if(NOT EXISTS ${source})
      continue()
    endif()
    file(STRINGS ${source} lines REGEX "ORV_RESOURCESTRING\\([A-Za-z0-9_]+, *[A-Za-z0-9_]+")
    set(names "")
    set(clashes FALSE)
    foreach(line ${lines})
      string(REGEX MATCH "ORV_RESOURCESTRING\\([A-Za-z0-9_]+, *([A-Za-z0-9_]+)" match "${line}")
      if(CMAKE_MATCH_1 IN_LIST declared)
        set(clashes TRUE)
      endif()
      list(APPEND names ${CMAKE_MATCH_1})
    endforeach()
    if(clashes)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    else()
      list(APPEND declared ${names})
    endif()
  endforeach()
endfunction()

function(orv_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS;TEST_ENVIRONMENT;TEST_FIXTURES" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # What stands on the class library shares its core headers (the class
  # library itself and its tests keep to their own includes).
  set(class_library "")
  set(lower_layers ${ARG_DEPS})
  list(REMOVE_ITEM lower_layers rtl win)
  if(lower_layers)
    set(class_library CLASS_LIBRARY)
  endif()
  # Targets that take the toolkit's own headers build with its definitions.
  set(toolkit "")
  set(test_toolkit "")
  if("${ARG_DEPS};${ARG_PRIVATE_DEPS}" MATCHES "Qt6::")
    set(toolkit TOOLKIT)
  endif()
  if("${ARG_DEPS};${ARG_TEST_DEPS}" MATCHES "Qt6::")
    set(test_toolkit TOOLKIT)
  endif()
  file(GLOB tests CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(tests)
    list(REMOVE_ITEM sources ${tests})
  endif()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    orv_precompile_headers(${name} ${class_library} ${toolkit})
    orv_unity_build(${name})
    # The suite's libraries declare translatable texts; the platform's do not.
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
    if(NOT folder MATCHES "^(platform|tests|bench)(/|$)")
      file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
      orv_resource_strings(${name} ${sources} ${headers})
    endif()
  else()
    # A folder of headers only, so far.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_CURRENT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
  if(ORV_TESTS AND tests)
    add_executable(${name}_tests ${tests})
    target_link_libraries(${name}_tests PRIVATE ${name} ${ARG_TEST_DEPS} GTest::gtest_main GTest::gmock)
    orv_precompile_headers(${name}_tests TESTS ${class_library} ${test_toolkit})
    orv_unity_build(${name}_tests)
    gtest_discover_tests(${name}_tests
      WORKING_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
      DISCOVERY_TIMEOUT 60)
    # The discovered tests get their environment in a script CTest reads
    # after the discovered list: through gtest_discover_tests' PROPERTIES a
    # list such as the environment arrives cut to its first entry.
    set(environment ${ORV_TEST_ENVIRONMENT} ${ARG_TEST_ENVIRONMENT})
    set(properties "ENVIRONMENT [==[${environment}]==]")
    if(ARG_TEST_FIXTURES)
      string(APPEND properties " FIXTURES_REQUIRED [==[${ARG_TEST_FIXTURES}]==]")
    endif()
    set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_tests_properties.cmake)
    file(WRITE ${script} "if(${name}_tests_TESTS)\n  set_tests_properties(\${${name}_tests_TESTS} PROPERTIES ${properties})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
    orv_whole_test_run(${name}_tests ${CMAKE_CURRENT_SOURCE_DIR}
      ENVIRONMENT ${environment} FIXTURES ${ARG_TEST_FIXTURES})
  endif()
endfunction()
