# Installs the manual page with the prefix it is installed under written in
# (its ".ds Pf" line), so that it names the folders as they are on this
# system: /usr/local/lib/kivotalk/frontends after make install, /usr/lib/...
# in the Debian package. This runs as part of the install, where the prefix
# is known: make install (with any PREFIX) and make package share one build.
#
# Included by the install (packaging/CMakeLists.txt) with:
#   KIVO_MANUAL_SOURCE  packaging/kivo.6
#   KIVO_MANUAL_WORK    a folder of the build for the page as installed
#   KIVO_MANUAL_DIR     the manual's folder under the prefix (share/man/man6)
file(READ "${KIVO_MANUAL_SOURCE}" page)
set(prefix_line "\n.ds Pf ${CMAKE_INSTALL_PREFIX}\n")
string(REGEX REPLACE "\n\\.ds Pf [^\n]*\n" "${prefix_line}" page "${page}")
string(FIND "${page}" "${prefix_line}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "${KIVO_MANUAL_SOURCE} has no \".ds Pf\" line for the prefix")
endif()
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
