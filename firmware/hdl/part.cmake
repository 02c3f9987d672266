# The HDL procedure table of type-5 images and the "HDL" branch of the tree.
target_sources(firmware PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HdlTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoadHdlTable.cpp)

# HDL tables laid out in test images, for these tests and the test-image builder.
if(VESPERA_TESTS OR VESPERA_BENCH)
  add_library(firmware_hdl_test_images STATIC ${CMAKE_CURRENT_LIST_DIR}/tests/HdlImageFixture.cpp)
  target_include_directories(firmware_hdl_test_images PUBLIC ${CMAKE_CURRENT_LIST_DIR}/tests)
  target_link_libraries(firmware_hdl_test_images PUBLIC firmware firmware_font_test_images)
endif()

vespera_add_test(NAME hdl_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/HdlTableTest.cpp
  LIBS firmware firmware_hdl_test_images)
