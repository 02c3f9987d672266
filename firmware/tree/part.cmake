# The workspace tree.
target_sources(firmware PRIVATE ${CMAKE_CURRENT_LIST_DIR}/TreeModel.cpp)
