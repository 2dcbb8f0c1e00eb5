# Runs the README's example scripts as the README runs them, from a scratch
# copy of the repository's layout, and checks that the files they write are
# the ones the repository shows: a change to the analysis or to the fill
# that moves them has to make them again.
# Inputs: TOOL (the executable), SOURCE (the repository), WORK (a scratch
# directory, emptied first).

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/docs/samples" "${WORK}/docs/example" "${WORK}/docs/fill" "${WORK}/tmp")
file(COPY "${SOURCE}/docs/samples/coffee.bmp" DESTINATION "${WORK}/docs/samples")

foreach(script coffee.txt coffee-fill.txt)
  # The scripts keep their scratch pictures in /tmp; here they stay in WORK.
  file(READ "${SOURCE}/docs/example/${script}" text)
  string(REPLACE "/tmp/" "${WORK}/tmp/" text "${text}")
  file(WRITE "${WORK}/${script}" "${text}")
  execute_process(
    COMMAND "${TOOL}" --no-trace "${WORK}/${script}"
    WORKING_DIRECTORY "${WORK}"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "docs/example/${script}: status ${status}, ${err}")
  endif()
endforeach()

foreach(written docs/example/coffee-front.csv docs/example/coffee-fill-order.csv)
  file(READ "${WORK}/${written}" actual)
  file(READ "${SOURCE}/${written}" expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${written} is not what its example script writes now: run the script "
                        "from the repository's folder and commit what it writes")
  endif()
endforeach()
