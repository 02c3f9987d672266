# Packed stream: PackBuffer and UnpackBuffer against zlib level 1 and the
# exhaustive search.
vespera_add_bench(pack_bench
  ${CMAKE_CURRENT_LIST_DIR}/PackBench.cpp
  ${CMAKE_SOURCE_DIR}/firmware/pack/tests/ReferencePacker.cpp)
target_include_directories(pack_bench PRIVATE ${CMAKE_SOURCE_DIR}/firmware/pack/tests)
target_link_libraries(pack_bench PRIVATE firmware ZLIB::ZLIB)
