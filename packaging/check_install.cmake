# Installs the build into a scratch DESTDIR under the /usr prefix and checks that
# exactly the expected files arrive, that the desktop entry is valid and that
# the manual page renders without a warning.
# The shell completions load in the shells that are installed, sit in folders
# those shells search, and offer every long option that --help lists.
#   cmake -DBUILD_DIR=... -DSTAGE_DIR=... -DLIST_FILE=... [-DDESKTOP_FILE_VALIDATE=...]
#         [-DGROFF=...] [-DBASH=...] [-DZSH=...] [-DFISH=...] -P check_install.cmake
file(REMOVE_RECURSE "${STAGE_DIR}")
set(ENV{DESTDIR} "${STAGE_DIR}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${errors}")
endif()

file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${STAGE_DIR}" "${STAGE_DIR}/*")
list(SORT installed)
file(STRINGS "${LIST_FILE}" expected)
list(SORT expected)
if(NOT installed STREQUAL expected)
  string(REPLACE ";" "\n  " installed_lines "${installed}")
  string(REPLACE ";" "\n  " expected_lines "${expected}")
  message(FATAL_ERROR "installed:\n  ${installed_lines}\nexpected:\n  ${expected_lines}")
endif()

execute_process(COMMAND test -x "${STAGE_DIR}/usr/bin/yunjing" RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "usr/bin/yunjing is not executable")
endif()

if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE}
                          "${STAGE_DIR}/usr/share/applications/yunjing.desktop"
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR output MATCHES "error:")
    message(FATAL_ERROR "desktop-file-validate: ${output}")
  endif()
endif()

if(GROFF)
  execute_process(COMMAND gzip -d -c "${STAGE_DIR}/usr/share/man/man1/yunjing.1.gz"
                  COMMAND ${GROFF} -k -man -Tutf8 -ww -z
                  RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT result EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "the manual page does not render cleanly: ${output}")
  endif()
endif()
include(${CMAKE_CURRENT_LIST_DIR}/check_completions.cmake)
file(REMOVE_RECURSE "${STAGE_DIR}")
