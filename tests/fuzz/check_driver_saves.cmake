# Runs the probe target under the fuzz driver with a fault that every mutant meets:
# the run must fail, leave exactly one saved input, and that input must fail again when
# replayed, while the corpus alone passes.
# -DPROBE=<fuzz_driver_probe> -DFAULT=<abort|hang|heap-overflow> -DWORK=<scratch dir>

foreach(variable VANTREL_FUZZ_SECONDS VANTREL_FUZZ_RUNS VANTREL_FUZZ_SEED VANTREL_FUZZ_CRASH_DIR
                 VANTREL_FUZZ_INPUT_SECONDS)
  unset(ENV{${variable}})
endforeach()
set(ENV{VANTREL_PROBE_FAULT} ${FAULT})
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/corpus)
file(WRITE ${WORK}/corpus/seed "ok")

execute_process(COMMAND ${PROBE} ${WORK}/corpus RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the corpus alone failed (${rc}):\n${out}\n${err}")
endif()

execute_process(COMMAND ${PROBE} --seconds 30 --input-seconds 1 --crash-dir ${WORK}/crashes ${WORK}/corpus
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "the fuzz run passed although every mutant fails:\n${out}\n${err}")
endif()
file(GLOB saved ${WORK}/crashes/crash-*)
list(LENGTH saved count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one saved input, found ${count}:\n${out}\n${err}")
endif()
if(NOT err MATCHES "saved as ${saved}")
  message(FATAL_ERROR "the output does not name ${saved}:\n${err}")
endif()
file(SHA1 ${saved} saved_hash)
file(SHA1 ${WORK}/corpus/seed seed_hash)
if(saved_hash STREQUAL seed_hash)
  message(FATAL_ERROR "the saved input is the seed itself")
endif()

execute_process(COMMAND ${PROBE} --input-seconds 1 ${saved} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0)
  message(FATAL_ERROR "the saved input passes when replayed:\n${out}\n${err}")
endif()
if(NOT err MATCHES "the failing input is the corpus file ${saved}")
  message(FATAL_ERROR "the replay does not name the failing file:\n${err}")
endif()
