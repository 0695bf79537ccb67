# Sources are collected by folder, so adding a file never means editing a list.
function(mirefell_collect_sources out)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
    list(APPEND result ${found})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# One GoogleTest executable per test area; each test case runs as its own CTest test.
function(mirefell_add_test_suite name)
  cmake_parse_arguments(ARG "" "" "DIRS;LIBS;EXCLUDE" ${ARGN})
  mirefell_collect_sources(sources ${ARG_DIRS})
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "^${excluded}/")
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE mirefell_test_support ${ARG_LIBS})
  mirefell_track_sources(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# AUTOMOC does not notice a header that a glob newly added to a target, so a stale moc
# compilation fails to link. Keep the target's source list in a file; when the list changes,
# drop the moc step's timestamp so the step runs again.
function(mirefell_track_sources target)
  get_target_property(sources ${target} SOURCES)
  string(REPLACE ";" "\n" listing "${sources}")
  set(listing_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt")
  set(previous "")
  if(EXISTS "${listing_file}")
    file(READ "${listing_file}" previous)
  endif()
  if(NOT previous STREQUAL "${listing}\n")
    file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
    file(WRITE "${listing_file}" "${listing}\n")
  endif()
endfunction()
