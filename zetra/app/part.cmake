# The Zetra console program.
add_executable(Zetra ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(Zetra PRIVATE zetra_core)
