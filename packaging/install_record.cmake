# What make install wrote, for make uninstall (uninstall.cmake): every file,
# and every folder that the install created. A folder that was there before
# is never listed, so that the uninstall leaves it, empty or not.
#
# Included by the install itself (packaging/CMakeLists.txt), where
# CMAKE_INSTALL_PREFIX is the prefix of this install, with:
#   KIVO_RECORD           the record file, in the build folder
#   KIVO_INSTALL_FOLDERS  the folders the install writes into, under the prefix
#   KIVO_STAGING          where CPack installs what goes into the package
# The record's first line is "destdir DESTDIR"; then one "folder PATH" or
# "file PATH" a line, without the DESTDIR, as in CMake's
# install_manifest.txt. The uninstall is given the same DESTDIR.
#
# The record is kept apart from install_manifest.txt because make package
# installs into its staging folder through the same build and so replaces
# that manifest: uninstalling by it would remove the files of a /usr install
# (the package's) instead of those of the last make install.

# The install script that includes this file sets no policies of its own.
cmake_policy(VERSION 3.18)

# True while CPack installs into its staging folder: that is no install to
# record, and the last make install's record must stay.
function(kivo_installing_for_package result)
  string(FIND "$ENV{DESTDIR}" "${KIVO_STAGING}" at)
  if(at EQUAL 0)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The folders the last install into this DESTDIR created.
function(kivo_folders_created_before result)
  set(folders "")
  if(EXISTS "${KIVO_RECORD}")
    file(STRINGS "${KIVO_RECORD}" lines)
    list(POP_FRONT lines first)
    if("${first}" STREQUAL "destdir $ENV{DESTDIR}")
      foreach(line IN LISTS lines)
        if(line MATCHES "^folder (.*)$")
          list(APPEND folders "${CMAKE_MATCH_1}")
        endif()
      endforeach()
    endif()
  endif()
  set(${result} "${folders}" PARENT_SCOPE)
endfunction()

# Before anything is written: the folders of this install that do not exist
# yet. One that the last install into the same place created, and that is
# still there, counts as created too, so that installing twice and then
# uninstalling leaves nothing.
function(kivo_note_new_folders)
  kivo_folders_created_before(created_before)
  set(created "")
  foreach(relative IN LISTS KIVO_INSTALL_FOLDERS)
    set(folder "${CMAKE_INSTALL_PREFIX}/${relative}")
    # Up to "/", the DESTDIR itself, which the install makes when it is
    # missing (the file system's root is always there).
    set(more TRUE)
    while(more)
      if(NOT IS_DIRECTORY "$ENV{DESTDIR}${folder}" OR folder IN_LIST created_before)
        list(APPEND created "${folder}")
      endif()
      if(folder STREQUAL "/")
        set(more FALSE)
      else()
        get_filename_component(folder "${folder}" DIRECTORY)
      endif()
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES created)
  set(KIVO_CREATED_FOLDERS "${created}" PARENT_SCOPE)
endfunction()

# After the last file: the record.
function(kivo_write_install_record)
  set(text "destdir $ENV{DESTDIR}\n")
  foreach(folder IN LISTS KIVO_CREATED_FOLDERS)
    string(APPEND text "folder ${folder}\n")
  endforeach()
  foreach(installed IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
    string(APPEND text "file ${installed}\n")
  endforeach()
  file(WRITE "${KIVO_RECORD}" "${text}")
endfunction()
