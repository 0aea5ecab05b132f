# The secret scan's set-up: empties the folder where the tests keep their files and drops
# the message box records of earlier end-to-end runs, so that the scan after the tests
# reads only what this run wrote.
#   cmake -DROOT=<kept files> [-DRECORDS=<folder of the *-message-boxes.txt>] -P clean_kept_files.cmake

cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
  message(FATAL_ERROR "ROOT is not given")
endif()
file(REMOVE_RECURSE "${ROOT}")
file(MAKE_DIRECTORY "${ROOT}")
if(RECORDS)
  file(GLOB records "${RECORDS}/*-message-boxes.txt")
  if(records)
    file(REMOVE ${records})
  endif()
endif()
