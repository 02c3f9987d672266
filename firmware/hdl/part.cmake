# The HDL procedure table of type-5 images and the "HDL" branch of the tree.
target_sources(firmware PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/HdlTable.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LoadHdlTable.cpp)

vespera_add_test(NAME hdl_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/HdlTableTest.cpp
  LIBS firmware)
