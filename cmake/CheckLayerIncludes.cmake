# Fails when a source includes a header of a library it may not use, so the
# layering of docs/ARCHITECTURE.md holds without waiting for the linker.
# Each library is a folder; a project include ("objects/model/Panel.h",
# named from the repository root) belongs to the library with the longest
# folder that starts it. The table says, library by library, whose headers
# its sources may include and whether they may include Qt (the
# angle-bracket headers that start with "Q" or "Qsci").
# Tests and test helpers (tests/ and testing/ folders, and the test tools
# of objects/tools and scripts/tools) have a looser row: any project
# header, but no Qt and no window library below a library without a
# display. A source never includes a test helper outside them.
# Run as: cmake -DSOURCE_DIR=<repository root> -P CheckLayerIncludes.cmake
cmake_minimum_required(VERSION 3.25)

# clang-format off
# library folder    | libraries it may include                                          | Qt
set(layers
  "base             | base                                                              | OFF"
  "firmware         | base firmware                                                     | OFF"
  "firmware/tools   | base firmware firmware/tools                                      | OFF"
  "objects/model    | base firmware objects/model                                       | OFF"
  "scripts/model    | base firmware objects/model scripts/model                         | OFF"
  "shell/core       | base firmware objects/model scripts/model shell/core              | OFF"
  "uikit            | base firmware uikit                                               | ON"
  "firmware/ui      | base firmware firmware/tools uikit firmware/ui                    | ON"
  "objects/ui       | base firmware objects/model uikit objects/ui                      | ON"
  "scripts/ui       | base firmware objects/model scripts/model uikit scripts/ui        | ON"
  "shell/ui         | base firmware firmware/tools objects/model scripts/model shell/core uikit firmware/ui objects/ui scripts/ui shell/ui | ON"
  "zetra/tables     | zetra/tables                                                      | OFF"
  "zetra/constants  | zetra/constants                                                   | OFF"
  "zetra/core       | zetra/tables zetra/core                                           | OFF"
  "zetra/script     | zetra/tables zetra/constants zetra/core zetra/script              | OFF"
  "zetra/codecs     | zetra/tables zetra/constants zetra/core zetra/codecs              | OFF"
  "zetra/lib        | zetra/tables zetra/core zetra/lib                                 | OFF"
  "zetra/app        | zetra/tables zetra/constants zetra/core zetra/script zetra/codecs zetra/app | OFF"
)
# clang-format on
# Folders whose sources all count as test code.
set(test_folders "objects/tools" "scripts/tools" "zetra/tests")
# Libraries that have a display; tests of the others include none of them.
set(display_libraries "uikit" "firmware/ui" "objects/ui" "scripts/ui" "shell/ui")

set(libraries "")
foreach(row ${layers})
  string(REPLACE "|" ";" cells "${row}")
  list(GET cells 0 folder)
  list(GET cells 1 allowed)
  list(GET cells 2 qt)
  string(STRIP "${folder}" folder)
  string(STRIP "${allowed}" allowed)
  string(STRIP "${qt}" qt)
  string(REGEX REPLACE "[ ]+" ";" allowed "${allowed}")
  list(APPEND libraries ${folder})
  set(allowed_${folder} ${allowed})
  set(qt_${folder} ${qt})
endforeach()

# The library a path from the repository root lies in: the longest folder.
function(library_of path out)
  set(best "")
  set(best_length 0)
  foreach(lib ${libraries} ${test_folders})
    string(LENGTH "${lib}" length)
    if(path MATCHES "^${lib}/" AND length GREATER best_length)
      set(best ${lib})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

set(bad "")
foreach(top base firmware shell objects scripts uikit zetra)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${top}/*.h ${SOURCE_DIR}/${top}/*.cpp)
  foreach(f ${sources})
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
    library_of("${rel}" lib)
    if(lib STREQUAL "")
      list(APPEND bad "${rel}: lies in no library of the table")
      continue()
    endif()
    set(is_test OFF)
    if(rel MATCHES "/(tests|testing)/" OR lib IN_LIST test_folders)
      set(is_test ON)
    endif()
    # Test code has a display only in the libraries that have one.
    set(display OFF)
    if(lib IN_LIST display_libraries)
      set(display ON)
    endif()

    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
        set(path "${CMAKE_MATCH_1}")
        library_of("${path}" target)
        if(is_test)
          if(NOT display AND target IN_LIST display_libraries)
            list(APPEND bad "${rel}: \"${path}\" (a test without a display)")
          endif()
        elseif(path MATCHES "/(tests|testing)/")
          list(APPEND bad "${rel}: \"${path}\" (a test helper)")
        elseif(NOT target IN_LIST allowed_${lib})
          list(APPEND bad "${rel}: \"${path}\"")
        endif()
      elseif(line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(Q[^>]*)>")
        if((is_test AND NOT display) OR (NOT is_test AND NOT qt_${lib}))
          list(APPEND bad "${rel}: <${CMAKE_MATCH_1}>")
        endif()
      endif()
    endforeach()
  endforeach()
endforeach()

if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "Includes that reach outside their layer:\n  ${text}")
endif()
message(STATUS "every library includes only what it may link")
