# Fails when a message box of the programs takes its text from outside the
# message table: a box with no message number (-1, kNoMessageId) or with a
# text written in the code. Every text a user reads in a box comes from the
# table (LangMessages.h), so the interface language reaches it.
# Run as: cmake -DSOURCE_DIR=<repository root> -P CheckMessageTexts.cmake
cmake_minimum_required(VERSION 3.25)

set(bad "")
foreach(folder base firmware shell objects scripts uikit)
  file(GLOB_RECURSE sources ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(f ${sources})
    file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
    if(rel MATCHES "/tests?/|/testing/")
      continue()
    endif()
    file(STRINGS ${f} lines REGEX "(ShowError|ShowInfo|Confirm)[ \t]*\\(|kNoMessageId")
    foreach(line ${lines})
      if(line MATCHES "(ShowError|ShowInfo|Confirm)[ \t]*\\([ \t]*(-1|kNoMessageId)"
         OR line MATCHES "(ShowError|ShowInfo|Confirm)[ \t]*\\([^,()]+,[ \t]*(std::string[ \t]*\\()?\"")
        string(STRIP "${line}" line)
        list(APPEND bad "${rel}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(bad)
  list(JOIN bad "\n  " text)
  message(FATAL_ERROR "Message boxes whose text is not in the message table:\n  ${text}")
endif()
message(STATUS "every message box takes its text from the message table")
