# libzetra.so: the packer with a C interface. Only `pack` and `upack` are exported.
add_library(zetra SHARED ${CMAKE_CURRENT_LIST_DIR}/Exports.cpp)
target_link_libraries(zetra PRIVATE zetra_core)
set_target_properties(zetra PROPERTIES
  C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON
  LINK_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/zetra.map)
target_link_options(zetra PRIVATE -Wl,--version-script=${CMAKE_CURRENT_LIST_DIR}/zetra.map)
