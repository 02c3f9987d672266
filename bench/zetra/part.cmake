# Zetra's pack and upack beside Vespera's PackBuffer/UnpackBuffer and zlib, on the same inputs.
vespera_add_bench(zetra_pack_bench ${CMAKE_CURRENT_LIST_DIR}/PackBench.cpp)
target_link_libraries(zetra_pack_bench PRIVATE zetra_core ZLIB::ZLIB)
if(TARGET firmware AND EXISTS ${PROJECT_SOURCE_DIR}/firmware/pack/Pack.h)
  target_link_libraries(zetra_pack_bench PRIVATE firmware)
  target_compile_definitions(zetra_pack_bench PRIVATE ZETRA_BENCH_WITH_VESPERA=1)
endif()
