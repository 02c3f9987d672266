# The firmware image model, the 47 kinds and the image loaders.
target_sources(firmware PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TFirmware.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirmwareKinds.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Scanners.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ImageWalk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoadersLE.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoadersBE.cpp
  ${CMAKE_CURRENT_LIST_DIR}/MagicBlocks.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PatchLoaders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DumpLoaders.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SaversPending.cpp)

# Small valid images of every directory-based kind, for the tests and the benchmarks.
if(VESPERA_TESTS OR VESPERA_BENCH)
  add_library(firmware_test_images STATIC
    ${CMAKE_CURRENT_LIST_DIR}/tests/TestImageBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TestPatchBuilder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/TestDumpBuilder.cpp)
  target_include_directories(firmware_test_images PUBLIC ${CMAKE_CURRENT_LIST_DIR}/tests)
  target_link_libraries(firmware_test_images PUBLIC firmware firmware_hdl_test_images)
endif()

vespera_add_test(NAME image_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/LoaderTestSupport.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/LoadersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/LoaderMutationTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/ScannersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/PatchLoadersTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/DumpLoadersTest.cpp
  LIBS firmware firmware_test_images)
