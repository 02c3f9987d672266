# The workspace tree and its helpers.
target_sources(firmware PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/TreeModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TreeHelpers.cpp)
vespera_add_test(NAME tree_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/TreeHelpersTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/TreeModelTest.cpp
  LIBS firmware)
