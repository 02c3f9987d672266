# Fails when a text a user reads does not come from the message table by a
# named number, so the interface language reaches every box and label:
#   - a box shown with no message number (-1, kNoMessageId) or a bare one,
#     through any of the Prompter's ways (Ask, ShowError, ShowInfo, Confirm,
#     ShowFileError, FileMessage);
#   - a box whose text is written in the code (a string literal where the
#     text goes);
#   - a table text or label taken by a bare number (MsgText, Msg, FormatMsg,
#     the (control, message) pairs of a window, a design-named label helper);
#   - a message number named anywhere but base/messages/MessageIds.h, or a
#     name or a number defined twice there.
# Sources under tests/ and testing/ may show what they like but name no
# message of their own either.
# Run as: cmake -DSOURCE_DIR=<repository root> -P CheckMessageTexts.cmake
cmake_minimum_required(VERSION 3.25)

set(ids_header "base/messages/MessageIds.h")

set(show "(ShowError|ShowInfo|Confirm|ShowFileError|FileMessage)")
set(no_number "(-1|kNoMessageId|[0-9])")
set(ask "Ask[ ]*\\([ ]*BoxKind::[A-Za-z]+[ ]*,[ ]*Buttons::[A-Za-z]+[ ]*,")
set(table_text "(MsgText|Msg|FormatMsg)")
set(design_name "\"(Label|GroupBox|Button|CheckBox|RadioButton|BitBtn|SpeedButton|TabSheet)[0-9]*\"")

set(bad "")

# The checks on one file's text, folded onto one line so calls that run
# over several lines are seen whole.
function(check_source rel flat)
  set(found "")
  set(checks
    "box without a message number|${show}[ ]*\\([ ]*${no_number}[^`]*"
    "box with a text written in the code|(ShowError|ShowInfo|Confirm)[ ]*\\([^,()`]+,[ ]*(std::string[ ]*\\()?\"[^`]*"
    "box without a message number|${ask}[ ]*${no_number}[^`]*"
    "box with a text written in the code|${ask}[^,`]+,[ ]*(std::string[ ]*\\()?\"[^`]*"
    "table text by a bare number|[^A-Za-z_]${table_text}[ ]*\\([ ]*[0-9][^`]*"
    "label by a bare number|texts_\\.push_back[ ]*\\([ ]*\\{[^{}`]*,[ ]*[0-9]+[ ]*[}+][^`]*"
    "label by a bare number|${design_name}[ ]*,[ ]*[0-9][0-9]+[ ]*\\)[^`]*")
  foreach(check ${checks})
    string(REPLACE "|" ";" parts "${check}")
    list(GET parts 0 rule)
    list(SUBLIST parts 1 -1 rest)
    list(JOIN rest "|" regex)
    string(REGEX MATCHALL "${regex}" hits "${flat}")
    foreach(hit ${hits})
      string(SUBSTRING "${hit}" 0 140 shown)
      list(APPEND found "${rel}: ${rule}: ${shown}")
    endforeach()
  endforeach()
  set(found_here "${found}" PARENT_SCOPE)
endfunction()

set(names "")
set(numbers "")
foreach(folder base firmware shell objects scripts uikit)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(f ${sources})
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
    file(READ ${f} text)
    # Comments say what they like.
    string(REGEX REPLACE "//[^\n]*" "" text "${text}")
    # Semicolons and brackets would split the lists the text is taken apart
    # into: a statement ends at a backquote here.
    string(REPLACE ";" "`" flat "${text}")
    string(REPLACE "[" "(" flat "${flat}")
    string(REPLACE "]" ")" flat "${flat}")

    # Names of messages: only in the one header, each name and number once.
    string(REGEX MATCHALL "constexpr[ \t]+int[ \t]+kMsg[A-Za-z0-9_]+[ \t\n]*=[ \t\n]*[0-9]+" defs "${flat}")
    foreach(def ${defs})
      string(REGEX MATCH "(kMsg[A-Za-z0-9_]+)[ \t\n]*=[ \t\n]*([0-9]+)" _ "${def}")
      set(name ${CMAKE_MATCH_1})
      set(number ${CMAKE_MATCH_2})
      if(NOT rel STREQUAL ids_header)
        list(APPEND bad "${rel}: message named outside ${ids_header}: ${name} = ${number}")
        continue()
      endif()
      if(DEFINED seen_name_${name})
        list(APPEND bad "${rel}: message name defined twice: ${name}")
      endif()
      if(DEFINED seen_number_${number})
        list(APPEND bad "${rel}: message ${number} named twice: ${seen_number_${number}} and ${name}")
      endif()
      set(seen_name_${name} ON)
      set(seen_number_${number} ${name})
    endforeach()

    if(rel MATCHES "/tests?/|/testing/")
      continue()
    endif()
    string(REGEX REPLACE "[\r\n]+[ \t]*" " " flat "${flat}")
    string(REGEX REPLACE "[ \t]+" " " flat "${flat}")
    check_source("${rel}" "${flat}")
    list(APPEND bad ${found_here})
  endforeach()
endforeach()

if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "Texts that do not come from the message table by a named number:\n  ${text}")
endif()
message(STATUS "every box and label takes its text from the message table by a named number")
