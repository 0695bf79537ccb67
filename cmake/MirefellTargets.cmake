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
  mirefell_unity_build(${name})
  target_precompile_headers(${name} REUSE_FROM mirefell_test_support)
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

# Unity builds: the sources of one folder are compiled together in batches, so the Qt, standard
# and GoogleTest headers are parsed once per batch instead of once per file. That more than halves
# a cold build. Batches never cross folders, so a file added to one folder regroups only that
# folder's batches (and keeps the compiler cache of the others).
#
# A file that cannot share a batch (a clashing macro or file-scope helper that is better not
# renamed) is compiled alone by marking it where the target is defined:
#   set_source_files_properties(path/File.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# Configure with -DMIREFELL_UNITY_BUILD=OFF to compile every file on its own (e.g. to check that
# each file includes what it uses).
option(MIREFELL_UNITY_BUILD "Compile the sources of each folder in batches (unity build)" ON)
set(MIREFELL_UNITY_BATCH_SIZE 8 CACHE STRING "Most sources of one folder compiled in one batch")

function(mirefell_unity_build target)
  if(NOT MIREFELL_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(folders)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(cpp|cxx|cc)$")
      get_filename_component(folder "${source}" DIRECTORY)
      string(MAKE_C_IDENTIFIER "${folder}" key)
      list(APPEND folders "${key}")
      list(APPEND "files_${key}" "${source}")
    endif()
  endforeach()
  if(NOT folders)
    return()
  endif()
  list(REMOVE_DUPLICATES folders)
  foreach(key IN LISTS folders)
    set(files ${files_${key}})
    list(SORT files)
    list(LENGTH files count)
    # Even batches: 9 files make batches of 5 and 4, not 8 and 1.
    math(EXPR batches "(${count} + ${MIREFELL_UNITY_BATCH_SIZE} - 1) / ${MIREFELL_UNITY_BATCH_SIZE}")
    # The group is named after the folder; a folder name can repeat (services/ai and models/ai),
    # so a digest of the whole path keeps the groups apart.
    list(GET files 0 first)
    get_filename_component(folder_name "${first}" DIRECTORY)
    get_filename_component(folder_name "${folder_name}" NAME)
    string(MAKE_C_IDENTIFIER "${folder_name}" folder_name)
    string(MD5 digest "${key}")
    string(SUBSTRING "${digest}" 0 6 digest)
    set(index 0)
    foreach(file IN LISTS files)
      math(EXPR batch "${index} * ${batches} / ${count}")
      set_property(SOURCE "${file}" PROPERTY UNITY_GROUP "${folder_name}_${digest}_${batch}")
      math(EXPR index "${index} + 1")
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
