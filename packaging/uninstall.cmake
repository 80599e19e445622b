# Undoes the last make install (cmake --install): removes every file in its
# RECORD (install_record.cmake writes it), then the folders that install
# created, deepest first, each only when it is empty. A folder that was there
# before the install is never removed, nor is one that holds anything else.
# The record lists paths under the prefix; an install into a DESTDIR is
# undone with the same DESTDIR in the environment. Once done, the record is
# removed: the folders it names are no longer the install's.
# Usage: [DESTDIR=...] cmake -DRECORD=build/install_record.txt -P uninstall.cmake
cmake_minimum_required(VERSION 3.18)
if(NOT EXISTS "${RECORD}")
  message(FATAL_ERROR "Nothing to uninstall: ${RECORD} is missing (it is written by make install)")
endif()
file(STRINGS "${RECORD}" lines)
list(POP_FRONT lines first)
if(NOT "${first}" STREQUAL "destdir $ENV{DESTDIR}")
  string(REPLACE "destdir " "" recorded "${first}")
  message(FATAL_ERROR "The last make install wrote into DESTDIR=\"${recorded}\", "
                      "not \"$ENV{DESTDIR}\": give make uninstall the same DESTDIR")
endif()
set(folders "")
foreach(line IN LISTS lines)
  if(line MATCHES "^file (.*)$")
    set(installed "$ENV{DESTDIR}${CMAKE_MATCH_1}")
    if(EXISTS "${installed}" OR IS_SYMLINK "${installed}")
      message(STATUS "Removing ${installed}")
      file(REMOVE "${installed}")
    endif()
  elseif(line MATCHES "^folder (.*)$")
    list(APPEND folders "$ENV{DESTDIR}${CMAKE_MATCH_1}")
  endif()
endforeach()
# Deepest first, so that a folder emptied by removing its sub-folder goes too;
# rmdir removes a folder only when it is empty.
list(SORT folders ORDER DESCENDING)
foreach(folder IN LISTS folders)
  if(IS_DIRECTORY "${folder}" AND NOT IS_SYMLINK "${folder}")
    execute_process(COMMAND rmdir "${folder}" RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(NOT failed)
      message(STATUS "Removing ${folder}")
    endif()
  endif()
endforeach()
file(REMOVE "${RECORD}")
