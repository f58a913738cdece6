# The soak run: the built-in player plays LEVELS levels headless in one run of
# RUNNER (the runner of the build folder; in the asan preset a sanitised one)
# with the hand-driven clock unpaced, saving its progress in DATA. Fails when
# the runner does not exit 0 (sanitizers abort or fail the exit status), when
# anything a sanitizer writes shows in its output, when it did not end LEVELS
# levels, or when it left no save file.
#
#   cmake -DRUNNER=... -DLEVELS=200 -DSEED=11 -DDATA=folder -P soak.cmake
foreach(var RUNNER LEVELS SEED DATA)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "soak: ${var} is not set")
  endif()
endforeach()

file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
# The frame cap only bounds a run that stops making progress: a level takes
# well under 2,000 frames.
math(EXPR frames "${LEVELS} * 5000")
execute_process(
  COMMAND ${RUNNER} --headless --autoplay --levels ${LEVELS} --frames ${frames} --seed ${SEED}
          --data-dir ${DATA}
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)

set(problems)
if(NOT status STREQUAL "0")
  list(APPEND problems "the runner exited with status ${status}")
endif()
foreach(report "ERROR: AddressSanitizer" "ERROR: LeakSanitizer" "runtime error:"
               "WARNING: ThreadSanitizer")
  string(FIND "${out}${err}" "${report}" at)
  if(NOT at EQUAL -1)
    list(APPEND problems "a sanitizer report (\"${report}\")")
  endif()
endforeach()
if(out MATCHES "runner: ([0-9]+) levels completed, ([0-9]+) failed")
  math(EXPR ended "${CMAKE_MATCH_1} + ${CMAKE_MATCH_2}")
  if(NOT ended EQUAL LEVELS)
    list(APPEND problems "${ended} levels ended, not ${LEVELS}")
  endif()
else()
  list(APPEND problems "no line of levels completed and failed")
endif()
if(NOT EXISTS ${DATA}/data.pv)
  list(APPEND problems "no save file in ${DATA}")
endif()

if(problems)
  string(LENGTH "${err}" length)
  if(length GREATER 20000)
    math(EXPR from "${length} - 20000")
    string(SUBSTRING "${err}" ${from} -1 err)
  endif()
  list(JOIN problems "; " text)
  message(FATAL_ERROR "soak: ${text}\n--- standard error (end) ---\n${err}")
endif()
string(REGEX MATCH "runner: [^\n]*levels completed[^\n]*" summary "${out}")
message(STATUS "soak: ${summary}")
file(REMOVE_RECURSE ${DATA})
