# Runs cmake/check_layers.cmake on tests/data/layers, a small tree with known faults, and
# fails unless it reports exactly them:
#   cmake -DVANTREL_SOURCE_DIR=<project> -P check_layers_fixture.cmake

cmake_minimum_required(VERSION 3.25)
set(fixture "${VANTREL_SOURCE_DIR}/tests/data/layers")
execute_process(
  COMMAND "${CMAKE_COMMAND}" -DVANTREL_SOURCE_ROOT=${fixture} -P "${VANTREL_SOURCE_DIR}/cmake/check_layers.cmake"
  RESULT_VARIABLE result
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
set(report "${out}${err}")

set(failures)
if(result EQUAL 0)
  list(APPEND failures "the check passed a tree that breaks the layer order")
endif()
set(expected
    "src/common/uses_ui.h: includes \"ui/control.h\", but common may not use ui"
    "src/ui/canvas.cpp: includes \"net/socket_connection.h\", but ui may not use net"
    "src/controls/grid.cpp: includes <Windows.h>, a Windows header outside src/win32"
    "src/controls/grid.cpp: includes \"forms/login_money.h\", but controls may not use forms"
    "src/forms/login_win.cpp: includes <windows.h>, a Windows header outside src/win32"
    "src/forms/login_win.cpp: includes \"win32/win32_backend.h\", but forms may not use win32"
    "src/extra: a folder that is no layer of cmake/layers.cmake"
    "7 include(s) break the layer order")
foreach(line IN LISTS expected)
  string(FIND "${report}" "${line}" at)
  if(at EQUAL -1)
    list(APPEND failures "not reported: ${line}")
  endif()
endforeach()
# What the layer order allows, and a commented-out include, are never reported.
foreach(allowed IN ITEMS clock_win.cpp resolve_win.cpp win32/backend.cpp commented_out controls/grid.h
                         servers/host_check.h)
  string(FIND "${report}" "${allowed}" at)
  if(NOT at EQUAL -1)
    list(APPEND failures "reported although allowed: ${allowed}")
  endif()
endforeach()

if(failures)
  string(JOIN "\n  " text ${failures})
  message(FATAL_ERROR "${text}\nthe check said:\n${report}")
endif()
