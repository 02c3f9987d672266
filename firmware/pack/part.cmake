# The packed stream.
target_sources(firmware PRIVATE ${CMAKE_CURRENT_LIST_DIR}/Pack.cpp)
vespera_add_test(NAME pack_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/PackTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/ReferencePacker.cpp
  LIBS firmware)
