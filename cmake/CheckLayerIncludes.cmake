# Fails when a source includes a header of a library it may not use, so the
# layering holds without waiting for the linker:
#   - everything under base/ includes only base/;
#   - firmware/ (its tests, test helpers and the later firmware/ui windows
#     excepted) includes only base/ and firmware/, and no Qt header.
# Project headers are the quoted includes, named from the repository root;
# Qt headers are the angle-bracket ones that start with "Q".
# Run as: cmake -DSOURCE_DIR=<repository root> -P CheckLayerIncludes.cmake
cmake_minimum_required(VERSION 3.25)

# check_layer(<folder> <allowed prefixes> <skip regex> <Qt allowed: ON|OFF>)
function(check_layer folder allowed skip qt_allowed)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  set(bad "")
  foreach(f ${sources})
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
    if(NOT skip STREQUAL "" AND rel MATCHES "${skip}")
      continue()
    endif()
    file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line ${lines})
      if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\"")
        set(path "${CMAKE_MATCH_1}")
        set(ok OFF)
        foreach(prefix ${allowed})
          if(path MATCHES "^${prefix}/")
            set(ok ON)
          endif()
        endforeach()
        if(NOT ok)
          list(APPEND bad "${rel}: \"${path}\"")
        endif()
      elseif(NOT qt_allowed AND line MATCHES "^[ \t]*#[ \t]*include[ \t]*<(Q[^>]*)>")
        list(APPEND bad "${rel}: <${CMAKE_MATCH_1}>")
      endif()
    endforeach()
  endforeach()
  list(APPEND bad_includes ${bad})
  set(bad_includes "${bad_includes}" PARENT_SCOPE)
endfunction()

set(bad_includes "")
check_layer(base "base" "" OFF)
check_layer(firmware "base;firmware" "^firmware/(ui|testing)/|/tests/" OFF)

if(bad_includes)
  list(JOIN bad_includes "\n  " text)
  message(FATAL_ERROR "Includes that reach outside their layer:\n  ${text}")
endif()
message(STATUS "base and firmware include only what they may link")
