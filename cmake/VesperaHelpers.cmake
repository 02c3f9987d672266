# vespera_add_test(NAME name SOURCES ... LIBS ... [ENV ...])
# One GoogleTest program, registered with ctest test by test.
function(vespera_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;ENV" ${ARGN})
  if(NOT VESPERA_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # The test environment travels as a launcher ("cmake -E env VAR=value ..."):
  # a list-valued ENVIRONMENT property does not survive test discovery.
  set_target_properties(${T_NAME} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;QT_QPA_PLATFORM=offscreen;VESPERA_BIN_DIR=${CMAKE_BINARY_DIR}/bin;VESPERA_SOURCE_DIR=${CMAKE_SOURCE_DIR};${T_ENV}")
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    DISCOVERY_TIMEOUT 60)
endfunction()
