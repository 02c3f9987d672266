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

vespera_add_test(NAME font_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tests/FontImageFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FontGlyphTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FontImageTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FontDrawTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FontFilesTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tests/FirmwareFontsTest.cpp
  LIBS firmware)
