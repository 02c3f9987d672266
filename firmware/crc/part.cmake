# CRC-32 and the image checksum writers.
target_sources(firmware PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Crc32.cpp)
vespera_add_test(NAME crc_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/Crc32Test.cpp
  LIBS firmware)
