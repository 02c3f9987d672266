# vespera_add_library(NAME name [STATIC|SHARED] SOURCES ... [DEPS ...])
# One library of the project. Every library exports only the repository root
# as its include folder, so that every project include names its path from
# the root ("base/messages/Prompter.h", "firmware/pack/Pack.h").
function(vespera_add_library)
  cmake_parse_arguments(L "SHARED" "NAME" "SOURCES;DEPS" ${ARGN})
  if(L_SHARED)
    add_library(${L_NAME} SHARED ${L_SOURCES})
  else()
    add_library(${L_NAME} STATIC ${L_SOURCES})
  endif()
  target_include_directories(${L_NAME} PUBLIC ${PROJECT_SOURCE_DIR})
  if(L_DEPS)
    target_link_libraries(${L_NAME} PUBLIC ${L_DEPS})
  endif()
endfunction()

# vespera_add_test_library(NAME name SOURCES ... [DEPS ...])
# Helpers shared by several test programs (fixtures, builders); built only with
# the tests, the benchmarks or the libFuzzer programs.
function(vespera_add_test_library)
  cmake_parse_arguments(L "" "NAME" "SOURCES;DEPS" ${ARGN})
  if(NOT VESPERA_TESTS AND NOT VESPERA_BENCH AND NOT VESPERA_LIBFUZZER)
    return()
  endif()
  vespera_add_library(NAME ${L_NAME} SOURCES ${L_SOURCES} DEPS ${L_DEPS})
endfunction()

# vespera_add_test(NAME name [PREFIX text] SOURCES ... LIBS ...)
# One GoogleTest program, registered with ctest test by test (PREFIX goes in
# front of the test names: for a program that runs another one's tests on
# another build of the code under test). Every test knows
# the source tree (VESPERA_TEST_SOURCE_DIR) and the folder of the built
# programs (VESPERA_TEST_BIN_DIR) as compile definitions, and window tests run
# on Qt's offscreen platform. Built with VESPERA_TESTS and VESPERA_TEST_PROGRAMS.
function(vespera_add_test)
  cmake_parse_arguments(T "" "NAME;PREFIX" "SOURCES;LIBS" ${ARGN})
  if(NOT VESPERA_TESTS OR NOT VESPERA_TEST_PROGRAMS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_include_directories(${T_NAME} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    VESPERA_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VESPERA_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  # Optimised, GCC 12 takes plain string building in its own string code for
  # overlapping or out-of-bounds copies (false alarms that GCC 13 no longer
  # gives). The programs are kept free of them in the code; the tests, which
  # run under the sanitizers, are not bent around them.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${T_NAME} PRIVATE -Wno-restrict -Wno-array-bounds -Wno-stringop-overread)
  endif()
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  vespera_quick_strings(TARGET ${T_NAME})
  gtest_discover_tests(${T_NAME}
    TEST_PREFIX "${T_PREFIX}"
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
    DISCOVERY_TIMEOUT 60)
endfunction()

# vespera_quick_under_sanitizers(TARGETS ... [SOURCES ...])
# The sanitizer build (Debug) compiles the code its tests spend their time in
# with -O1: the libraries and test helpers named, and the SOURCES of the
# calling folder that test programs compile themselves. Unoptimised, the
# sanitized code spends most of its time in calls of one-line accessors; -O1
# inlines them and keeps every check of the sanitizers. The test programs'
# own sources stay unoptimised: they are the bulk of the build and little of
# the time the tests take.
function(vespera_quick_under_sanitizers)
  cmake_parse_arguments(Q "" "" "TARGETS;SOURCES" ${ARGN})
  if(NOT VESPERA_SANITIZE OR NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  foreach(t IN LISTS Q_TARGETS)
    if(TARGET ${t})
      target_compile_options(${t} PRIVATE -O1)
    endif()
  endforeach()
  if(Q_SOURCES)
    set_source_files_properties(${Q_SOURCES} PROPERTIES COMPILE_OPTIONS -O1)
  endif()
endfunction()

# vespera_quick_strings(TARGET target)
# In the sanitizer build (Debug), links the string classes compiled with -O1
# (sanitize/QuickStrings.cpp, the object library vespera_quick_strings of the
# top CMakeLists.txt) ahead of the program's own objects, so that the
# linker keeps their copies of the string members, not the unoptimised ones of
# the test sources (see vespera_quick_under_sanitizers).
function(vespera_quick_strings)
  cmake_parse_arguments(Q "" "TARGET" "" ${ARGN})
  if(NOT TARGET vespera_quick_strings)
    return()
  endif()
  add_dependencies(${Q_TARGET} vespera_quick_strings)
  target_link_options(${Q_TARGET} BEFORE PRIVATE $<TARGET_OBJECTS:vespera_quick_strings>)
  set_property(TARGET ${Q_TARGET} APPEND PROPERTY LINK_DEPENDS $<TARGET_OBJECTS:vespera_quick_strings>)
endfunction()
