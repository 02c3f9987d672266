# Pure format and run code of Zetra: no Qt, nothing of Vespera's.
add_library(zetra_core STATIC
  ${CMAKE_CURRENT_LIST_DIR}/Crc32.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Packer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/RunContext.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ScriptPass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PassTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextFormat.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Diagnostics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Options.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Banner.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Wildcard.cpp
  ${CMAKE_CURRENT_LIST_DIR}/VolumeWalk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListingFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ListingReader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObjectCursor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObjectFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ObjectWriter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Console.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FamilyPass.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Inventory.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ZetraRun.cpp)
target_include_directories(zetra_core PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(zetra_core PUBLIC zetra_tables)
