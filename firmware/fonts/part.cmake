# The font table of the image: model, image and file readers, writers,
# drawing and glyph bitmaps.
target_sources(firmware PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/MHWFont.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontImageRead.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontImageWrite.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FontDraw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/GlyphBitmap.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FirmwareFonts.cpp)

# Font tables laid out in test images, for these tests and the test-image builder.
if(VESPERA_TESTS OR VESPERA_BENCH)
  add_library(firmware_font_test_images STATIC ${CMAKE_CURRENT_LIST_DIR}/tests/FontImageFixture.cpp)
  target_include_directories(firmware_font_test_images PUBLIC ${CMAKE_CURRENT_LIST_DIR}/tests)
  target_link_libraries(firmware_font_test_images PUBLIC firmware)
endif()

vespera_add_test(NAME font_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/FontGlyphTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FontImageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FontDrawTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FontFilesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FirmwareFontsTest.cpp
  LIBS firmware firmware_font_test_images)

# Fonts of the built test images of every kind, through the loaders and fwdump.
vespera_add_test(NAME font_image_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/FontTestImagesTest.cpp
  LIBS firmware firmware_test_images firmware_dump)
