# Loading an image into the tree against reading the file.
vespera_add_bench(image_load_bench ${CMAKE_CURRENT_LIST_DIR}/ImageLoadBench.cpp)
target_link_libraries(image_load_bench PRIVATE firmware_test_images)
