# Installs the manual page with the program's version (its ".ds Vn" line)
# and the prefix it is installed under (".ds Pf") written in, so that it
# names the folders as they are on this system: /usr/local/lib/kivotalk/
# frontends after make install, /usr/lib/... in the Debian package. This runs
# as part of the install, where the prefix is known: make install (with any
# PREFIX) and make package share one build.
#
# Included by the install (packaging/CMakeLists.txt) with:
#   KIVO_VERSION        the project's version
#   KIVO_MANUAL_SOURCE  packaging/kivo.6
#   KIVO_MANUAL_WORK    a folder of the build for the page as installed
#   KIVO_MANUAL_DIR     the manual's folder under the prefix (share/man/man6)
file(READ "${KIVO_MANUAL_SOURCE}" page)

# Gives the page's string NAME (its ".ds NAME" line) the value VALUE.
macro(kivo_set_page_string name value what)
  set(line "\n.ds ${name} ${value}\n")
  string(REGEX REPLACE "\n\\.ds ${name} [^\n]*\n" "${line}" page "${page}")
  string(FIND "${page}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${KIVO_MANUAL_SOURCE} has no \".ds ${name}\" line for ${what}")
  endif()
endmacro()
kivo_set_page_string(Vn "${KIVO_VERSION}" "the version")
kivo_set_page_string(Pf "${CMAKE_INSTALL_PREFIX}" "the prefix")
file(MAKE_DIRECTORY "${KIVO_MANUAL_WORK}")
file(WRITE "${KIVO_MANUAL_WORK}/kivo.6" "${page}")
# Debian wants manual pages compressed, without a time stamp (-n) so that
# every build gives the same bytes.
execute_process(COMMAND gzip -9n -c "${KIVO_MANUAL_WORK}/kivo.6"
                OUTPUT_FILE "${KIVO_MANUAL_WORK}/kivo.6.gz" RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress the manual page: ${failed}")
endif()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${KIVO_MANUAL_DIR}" TYPE FILE FILES "${KIVO_MANUAL_WORK}/kivo.6.gz")
