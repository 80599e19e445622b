# Undoes `cmake --install`: removes every file listed in MANIFEST (the
# install_manifest.txt that the install wrote), then the folders of
# Kivotalk's own (.../kivotalk and those under it) that are left empty.
# The manifest lists paths under the prefix; an install into a DESTDIR is
# undone with the same DESTDIR in the environment.
# Usage: [DESTDIR=...] cmake -DMANIFEST=build/install_manifest.txt -P uninstall.cmake
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to uninstall: ${MANIFEST} is missing (it is written by make install)")
endif()
file(STRINGS "${MANIFEST}" installed_files)
set(own_folders "")
foreach(installed IN LISTS installed_files)
  set(installed "$ENV{DESTDIR}${installed}")
  if(EXISTS "${installed}" OR IS_SYMLINK "${installed}")
    message(STATUS "Removing ${installed}")
    file(REMOVE "${installed}")
  endif()
  get_filename_component(folder "${installed}" DIRECTORY)
  while(folder MATCHES "/kivotalk(/|$)")
    list(APPEND own_folders "${folder}")
    get_filename_component(folder "${folder}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES own_folders)
# Deepest first, so that a folder emptied by removing its sub-folder goes too.
list(SORT own_folders ORDER DESCENDING)
foreach(folder IN LISTS own_folders)
  file(GLOB left "${folder}/*")
  if(IS_DIRECTORY "${folder}" AND NOT left)
    file(REMOVE_RECURSE "${folder}")
  endif()
endforeach()
