# The bytecode tables: opcodes, operators, system calls and parameter types.
# Plain C++; shared by the Zetra library and program.
add_library(zetra_tables STATIC
  ${CMAKE_CURRENT_LIST_DIR}/BytecodeTables.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BytecodeData.cpp)
# Included as "zetra/tables/BytecodeTables.h" or, inside zetra/, "tables/BytecodeTables.h".
target_include_directories(zetra_tables PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/zetra)


vespera_add_test(NAME zetra_tables_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/BytecodeTablesTest.cpp
          ${CMAKE_CURRENT_LIST_DIR}/tests/AsmInstIniTest.cpp
  LIBS zetra_tables)
