# Holds the sources to the layer order of layers.cmake:
#   cmake -DVANTREL_SOURCE_ROOT=<folder holding src/> -P check_layers.cmake
# Fails, naming each file and header, when a file of src/<layer> includes a header of a
# layer that <layer> may not use, when src/ holds a folder that is no layer, or when a
# Windows header is included outside src/win32 and the *_win.cpp halves of src/common
# and src/net.

cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/layers.cmake)

if(NOT VANTREL_SOURCE_ROOT)
  message(FATAL_ERROR "usage: cmake -DVANTREL_SOURCE_ROOT=<folder holding src/> -P check_layers.cmake")
endif()
get_filename_component(root "${VANTREL_SOURCE_ROOT}" ABSOLUTE)
if(NOT IS_DIRECTORY "${root}/src")
  message(FATAL_ERROR "no folder ${root}/src")
endif()

set(known ${VANTREL_LAYERS} win32)
# Headers of the Windows API (compared in lower case; the names are case-blind there).
set(windows_header
    "^(windows|windef|winnt|win[a-z0-9_]+|ws2[a-z0-9_]*|mswsock|iphlpapi|ntsecapi|bcrypt|ncrypt|dpapi|"
    "commctrl|commdlg|shellapi|shlobj|shlwapi|shobjidl|objbase|objidl|ole2|oleauto|olectl|oaidl|ocidl|"
    "unknwn|exdisp|mshtml|mshtmhst|richedit|richole|tlhelp32|psapi|imm|uxtheme|dwmapi|gdiplus|"
    "mmsystem|wtypes|rpc|sddl|lmcons|tchar|comdef|atlbase|wrl)\\.h$")
string(JOIN "" windows_header ${windows_header})

set(problems)
file(GLOB folders LIST_DIRECTORIES true RELATIVE "${root}/src" "${root}/src/*")
foreach(layer IN LISTS folders)
  if(NOT IS_DIRECTORY "${root}/src/${layer}")
    continue()
  endif()
  if(NOT layer IN_LIST known)
    list(APPEND problems "src/${layer}: a folder that is no layer of cmake/layers.cmake")
    continue()
  endif()
  set(allowed ${layer} ${VANTREL_USES_${layer}})
  file(GLOB_RECURSE files RELATIVE "${root}" "${root}/src/${layer}/*.h" "${root}/src/${layer}/*.hpp"
       "${root}/src/${layer}/*.cpp" "${root}/src/${layer}/*.inl")
  list(SORT files)
  foreach(file IN LISTS files)
    # The platform halves of the services of common and net talk to Windows themselves.
    set(may_include_windows FALSE)
    if(layer STREQUAL "win32" OR (file MATCHES "_win\\.cpp$" AND layer MATCHES "^(common|net)$"))
      set(may_include_windows TRUE)
    endif()
    file(STRINGS "${root}/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line IN LISTS includes)
      if(NOT line MATCHES "#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        continue()
      endif()
      set(header "${CMAKE_MATCH_2}")
      if(header MATCHES "^([A-Za-z0-9_]+)/")
        set(folder "${CMAKE_MATCH_1}")
        if(folder IN_LIST known AND NOT folder IN_LIST allowed)
          list(APPEND problems "${file}: includes \"${header}\", but ${layer} may not use ${folder}")
        endif()
      endif()
      string(TOLOWER "${header}" lower)
      if(lower MATCHES "${windows_header}" AND NOT may_include_windows)
        list(APPEND problems "${file}: includes <${header}>, a Windows header outside src/win32")
      endif()
    endforeach()
  endforeach()
endforeach()

if(problems)
  list(LENGTH problems count)
  string(JOIN "\n  " text ${problems})
  message(FATAL_ERROR "${count} include(s) break the layer order:\n  ${text}")
endif()
message(STATUS "every include of ${root}/src keeps the layer order")
