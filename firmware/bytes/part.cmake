# Byte helpers of the image and object readers.
target_sources(firmware PRIVATE ${CMAKE_CURRENT_LIST_DIR}/ByteHelpers.cpp)
vespera_add_test(NAME bytes_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/ByteHelpersTest.cpp
  LIBS firmware)
