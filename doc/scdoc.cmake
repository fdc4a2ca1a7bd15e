# SPDX-License-Identifier: GPL-3.0-or-later
# Runs scdoc, which reads its page on standard input and writes roff on standard output.
execute_process(COMMAND "${SCDOC}" INPUT_FILE "${INPUT}" OUTPUT_FILE "${OUTPUT}.part"
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    file(REMOVE "${OUTPUT}.part")
    message(FATAL_ERROR "scdoc could not read ${INPUT}")
endif()
file(RENAME "${OUTPUT}.part" "${OUTPUT}")
