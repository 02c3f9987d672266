# fwdump: prints a loaded firmware tree as stable text; built with the tests, not installed.
if(VESPERA_TESTS)
  add_library(firmware_dump STATIC ${CMAKE_CURRENT_LIST_DIR}/DumpTree.cpp)
  target_include_directories(firmware_dump PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(firmware_dump PUBLIC firmware)

  add_executable(fwdump ${CMAKE_CURRENT_LIST_DIR}/FwDump.cpp)
  target_link_libraries(fwdump PRIVATE firmware_dump)
  set_target_properties(fwdump PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()

vespera_add_test(NAME fwdump_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/FwDumpTest.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/image/tests/LoaderTestSupport.cpp
  LIBS firmware_dump firmware_test_images)
if(TARGET fwdump_tests)
  target_compile_definitions(fwdump_tests PRIVATE FWDUMP_PATH="$<TARGET_FILE:fwdump>")
  add_dependencies(fwdump_tests fwdump)
endif()
