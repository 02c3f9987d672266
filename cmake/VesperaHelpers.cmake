# vespera_add_test(NAME name SOURCES ... LIBS ...)
# One GoogleTest program, registered with ctest test by test. Every test knows
# the source tree (VESPERA_TEST_SOURCE_DIR) and the folder of the built
# programs (VESPERA_TEST_BIN_DIR) as compile definitions, and window tests run
# on Qt's offscreen platform.
function(vespera_add_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS" ${ARGN})
  if(NOT VESPERA_TESTS)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${T_NAME} PRIVATE
    VESPERA_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VESPERA_TEST_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  gtest_discover_tests(${T_NAME}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen
    DISCOVERY_TIMEOUT 60)
endfunction()
