# Runs fillfront-batch on script files and checks what it does.
# Inputs: TOOL (the executable), PICTURE (a BMP to open), WORK (a scratch
# directory, emptied first).

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")

function(expect_equal what actual expected)
  if(NOT actual STREQUAL expected)
    message(FATAL_ERROR "${what}:\n  got      [${actual}]\n  expected [${expected}]")
  endif()
endfunction()

# 1. A script that succeeds: open (the picture is 127 x 64), draw, read out,
#    analyse, save the walk.
file(WRITE "${WORK}/good script.txt"
  "# a small session\n"
  "open ${PICTURE}\n"
  "\n"
  "move 3 4\n"
  "readouts\n"
  "stroke 20,20 30,20 30,30 20,30 20,20\n"
  "remove\n"
  "save-front ${WORK}/front.csv\n")
execute_process(
  COMMAND "${TOOL}" --trace "${WORK}/trace.txt" "${WORK}/good script.txt"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("status of the good script" "${status}" "0")
expect_equal("standard error of the good script" "${err}" "")
string(REGEX MATCH "^3,4\t[0-9]+\t[0-9]+\t[0-9]+\t64\t127\n$" readouts "${out}")
if(NOT readouts)
  message(FATAL_ERROR "readouts line not as expected: [${out}]")
endif()
file(READ "${WORK}/front.csv" csv)
expect_equal("CSV without an analysis" "${csv}" "step,x,y,cp,max_x,max_y\n")
file(STRINGS "${WORK}/trace.txt" trace)
list(LENGTH trace traceLines)
expect_equal("trace lines (127 x 64 pixels)" "${traceLines}" "8128")

# 2. A failing command stops the script with status 1 and a report on
#    standard error; --keep-going goes on to the end.
file(WRITE "${WORK}/failing.txt"
  "save-confidence ${WORK}/c.png\n"
  "readouts\n")
execute_process(
  COMMAND "${TOOL}" --no-trace "${WORK}/failing.txt"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("status of a failed command" "${status}" "1")
expect_equal("output after a failed command" "${out}" "")
expect_equal("report of a failed command" "${err}"
  "line 1: No confidence map: open a picture first.\n")
execute_process(
  COMMAND "${TOOL}" --no-trace --keep-going "${WORK}/failing.txt"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("status with --keep-going" "${status}" "1")
expect_equal("output with --keep-going" "${out}" "Label8\tEdit1\tEdit2\tEdit3\tEdit4\tEdit5\n")

# 3. A malformed line is a usage error: status 2.
file(WRITE "${WORK}/malformed.txt" "readouts\npress 1 99999999999\n")
execute_process(
  COMMAND "${TOOL}" --no-trace --keep-going "${WORK}/malformed.txt"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("status of a malformed line" "${status}" "2")
expect_equal("report of a malformed line" "${err}"
  "line 2: \"99999999999\" is not a 32-bit integer\n")

# 4. Bad options and a missing script: status 2; --help: status 0.
execute_process(COMMAND "${TOOL}" --trace
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("status of --trace without PATH" "${status}" "2")
execute_process(COMMAND "${TOOL}" --no-trace "${WORK}/absent.txt"
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("status of a missing script" "${status}" "2")
execute_process(COMMAND "${TOOL}" --help
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
expect_equal("status of --help" "${status}" "0")
string(FIND "${out}" "save-confidence PATH" found)
if(found EQUAL -1)
  message(FATAL_ERROR "--help does not list save-confidence: [${out}]")
endif()

# 5. A write past the file-size limit is a reported failure, not a process
#    killed by SIGXFSZ (where a shell with ulimit is at hand).
find_program(SH sh)
if(SH)
  file(WRITE "${WORK}/limit.txt" "save-result ${WORK}/big.bmp\nreadouts\n")
  execute_process(
    COMMAND "${SH}" -c "ulimit -f 1 && exec \"$0\" --no-trace --keep-going \"$1\""
            "${TOOL}" "${WORK}/limit.txt"
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  expect_equal("status of a write past the size limit" "${status}" "1")
  expect_equal("output after a write past the size limit" "${out}"
    "Label8\tEdit1\tEdit2\tEdit3\tEdit4\tEdit5\n")
  string(REGEX MATCH "^line 1: [^\n]*big\\.bmp[^\n]*\n$" report "${err}")
  if(NOT report)
    message(FATAL_ERROR "report of a write past the size limit: [${err}]")
  endif()
endif()
