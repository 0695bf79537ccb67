# Runs one benchmark once in smoke mode for ctest: cmake -DPROGRAM=... -DHOME_DIR=... -P SmokeRun.cmake
# It fails when the program fails or prints none of its figures (a line holding a name and a number).
file(REMOVE_RECURSE "${HOME_DIR}")
file(MAKE_DIRECTORY "${HOME_DIR}/config" "${HOME_DIR}/data" "${HOME_DIR}/cache" "${HOME_DIR}/work")
# The benchmark's settings and data stay in a folder of its own, never the user's.
set(ENV{HOME} "${HOME_DIR}")
set(ENV{XDG_CONFIG_HOME} "${HOME_DIR}/config")
set(ENV{XDG_DATA_HOME} "${HOME_DIR}/data")
set(ENV{XDG_CACHE_HOME} "${HOME_DIR}/cache")
set(ENV{QT_QPA_PLATFORM} "offscreen")
execute_process(COMMAND "${PROGRAM}" --smoke
                WORKING_DIRECTORY "${HOME_DIR}/work"
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors)
message("${output}")
if(errors)
  message("${errors}")
endif()
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --smoke failed: ${status}")
endif()
if(NOT output MATCHES "(^|\n)[^ \t\n]+[ \t=][^\n]*[0-9]")
  message(FATAL_ERROR "${PROGRAM} --smoke printed none of its figures")
endif()
