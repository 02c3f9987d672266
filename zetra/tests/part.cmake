# Zetra tests.
vespera_add_test(NAME zetra_format_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/PackerTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Crc32Test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/DiagnosticsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/OptionsTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/WildcardTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ObjectCursorTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ListingReaderTest.cpp
  LIBS zetra_core)

vespera_add_test(NAME zetra_run_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/RunFixture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/VolumeWalkTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ObjectWriterTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/InventoryTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/RunTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ProgramTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ScriptPassTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PassTablesTest.cpp
  LIBS zetra_core)
if(TARGET zetra_run_tests)
  add_dependencies(zetra_run_tests Zetra)
endif()

vespera_add_test(NAME zetra_exports_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ExportsTest.cpp
  LIBS ${CMAKE_DL_LIBS})
if(TARGET zetra_exports_tests)
  add_dependencies(zetra_exports_tests zetra)
  # libzetra.so exports exactly pack and upack.
  find_program(ZETRA_NM nm)
  add_test(NAME zetra_exports_only_pack_upack
    COMMAND ${CMAKE_COMMAND} -DNM=${ZETRA_NM} -DLIBRARY=$<TARGET_FILE:zetra>
            -P ${CMAKE_CURRENT_LIST_DIR}/CheckExports.cmake)
endif()

# Vespera's decoder reads Zetra's streams and Zetra's decoder reads Vespera's. Only this test links
# the firmware library; the program and libzetra.so never do.
if(TARGET firmware AND EXISTS ${PROJECT_SOURCE_DIR}/firmware/pack/Pack.h)
  vespera_add_test(NAME zetra_cross_decode_tests
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/CrossDecodeTest.cpp
    LIBS zetra_core firmware)
endif()
