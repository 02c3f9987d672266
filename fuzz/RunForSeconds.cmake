# Runs one libFuzzer program for a few seconds on its seeds, as a test:
#   cmake -DPROGRAM=<program> -DSEEDS=<seed folder> -DWORK=<folder> -DSECONDS=<n>
#         [-DMAX_SEEDS=<n>] -P RunForSeconds.cmake
# WORK is emptied first; the inputs the run finds new go to WORK/corpus (never
# into the committed seeds) and a failing input to WORK/findings/, which the
# message names. Fails when the program reports a finding or cannot run.
# libFuzzer first runs every seed it is given, then mutates them for what is
# left of the time. Every seed is run by the target's replay tests already, so
# with MAX_SEEDS the run starts from at most that many of them, a fixed choice
# spread evenly over the seeds in the order of their names (copied to
# WORK/seeds): a large corpus is not run through twice. It does not look for leaks here (-detect_leaks=0): a target that keeps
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
set(start "${SEEDS}")
if(DEFINED MAX_SEEDS)
  file(GLOB seeds LIST_DIRECTORIES false "${SEEDS}/*")
  list(SORT seeds)
  list(LENGTH seeds count)
  if(count EQUAL 0)
    message(FATAL_ERROR "no seeds in ${SEEDS}")
  endif()
  if(count GREATER MAX_SEEDS)
    # Every step-th seed, the first among them: at most MAX_SEEDS.
    math(EXPR step "(${count} + ${MAX_SEEDS} - 1) / ${MAX_SEEDS}")
    set(start "${WORK}/seeds")
    file(MAKE_DIRECTORY "${start}")
    math(EXPR last "${count} - 1")
    foreach(i RANGE 0 ${last} ${step})
      list(GET seeds ${i} seed)
      file(COPY "${seed}" DESTINATION "${start}")
    endforeach()
  endif()
endif()
execute_process(
  COMMAND "${PROGRAM}" -max_total_time=${SECONDS} -timeout=60 -rss_limit_mb=4096 -detect_leaks=0 -print_final_stats=1
          "-artifact_prefix=${WORK}/findings/" "${WORK}/corpus" "${start}"
  RESULT_VARIABLE result)
if(NOT result STREQUAL "0")
  file(GLOB findings "${WORK}/findings/*")
  message(FATAL_ERROR "${PROGRAM} ended with ${result}; the input that failed: ${findings}")
endif()
