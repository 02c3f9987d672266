# The headless 24-bit picture and the palette blend.
target_sources(firmware PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Raster24.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Blend.cpp)

vespera_add_test(NAME raster_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/RasterTest.cpp
  LIBS firmware)
