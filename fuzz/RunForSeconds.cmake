# Runs one libFuzzer program for a few seconds on its seeds, as a test:
#   cmake -DPROGRAM=<program> -DSEEDS=<seed folder> -DWORK=<folder> -DSECONDS=<n> -P RunForSeconds.cmake
# WORK is emptied first; the inputs the run finds new go to WORK/corpus (never
# into the committed seeds) and a failing input to WORK/findings/, which the
# message names. Fails when the program reports a finding or cannot run.
# libFuzzer first runs every seed, then mutates them for what is left of the
# time. It does not look for leaks here (-detect_leaks=0): a target that keeps
# blocks for reuse would have every input run twice for it, and the replay
# tests run every seed under LeakSanitizer already.
foreach(arg PROGRAM SEEDS WORK SECONDS)
  if(NOT DEFINED ${arg})
    message(FATAL_ERROR "RunForSeconds.cmake: ${arg} is not given")
  endif()
endforeach()
if(NOT IS_DIRECTORY "${SEEDS}")
  message(FATAL_ERROR "no seed folder ${SEEDS}")
endif()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/findings")
execute_process(
  COMMAND "${PROGRAM}" -max_total_time=${SECONDS} -timeout=60 -rss_limit_mb=4096 -detect_leaks=0 -print_final_stats=1
          "-artifact_prefix=${WORK}/findings/" "${WORK}/corpus" "${SEEDS}"
  RESULT_VARIABLE result)
if(NOT result STREQUAL "0")
  file(GLOB findings "${WORK}/findings/*")
  message(FATAL_ERROR "${PROGRAM} ended with ${result}; the input that failed: ${findings}")
endif()
