# The tests mirror the sources file by file: tests/<folder>/X_test.cpp tests
# src/<folder>/X.cpp or X.h (tests/bake/<folder> mirrors tools/bake/<folder>,
# and a test of a test helper sits beside the helper). X_render_test.cpp is
# X drawn on real GL and read back, X_events_test.cpp is X fed real X input
# events: each needs a program of its own. The tests below are named here
# because they cover more than one file.
#   cmake -DSOURCE_DIR=<repo> -P test_mirror.cmake
cmake_minimum_required(VERSION 3.20)
set(whole_program_tests
  # The running program (src/shell/main.cpp) and its files, keys and output.
  shell/program_test.cpp
  shell/failure_lines_test.cpp
  shell/record_test.cpp
  shell/resolution_test.cpp
  shell/draw_path_program_test.cpp
  shell/overlay_program_test.cpp
  shell/authoring_program_test.cpp
  shell/same_picture_program_test.cpp)
set(several_file_tests
  # Damaged files for every loader in one program (also run under
  # AddressSanitizer).
  assets/damaged_corpus_test.cpp
  # What the loaders and drawing operations hand to GL, and what they draw on
  # real GL.
  assets/draw_calls_test.cpp
  assets/asset_render_test.cpp
  # The intro and the stage together: loading, and drawing on real GL.
  scene/scene_load_test.cpp
  scene/scene_render_test.cpp
  # The scenes and the score on moved cues.
  timeline/moved_cues_test.cpp)

set(failures "")
file(GLOB_RECURSE tests RELATIVE "${SOURCE_DIR}/tests" "${SOURCE_DIR}/tests/*_test.cpp")
foreach(test IN LISTS tests)
  if(test IN_LIST whole_program_tests OR test IN_LIST several_file_tests)
    continue()
  endif()
  get_filename_component(folder "${test}" DIRECTORY)
  get_filename_component(name "${test}" NAME)
  string(REGEX REPLACE "(_render|_events)?_test\\.cpp$" "" stem "${name}")
  if(folder MATCHES "^bake(/|$)")
    string(REGEX REPLACE "^bake/?" "tools/bake/" mirror "${folder}")
  else()
    set(mirror "src/${folder}")
  endif()
  set(found FALSE)
  foreach(candidate "${mirror}/${stem}" "tests/${folder}/${stem}")
    if(EXISTS "${SOURCE_DIR}/${candidate}.cpp" OR EXISTS "${SOURCE_DIR}/${candidate}.h")
      set(found TRUE)
    endif()
  endforeach()
  if(NOT found)
    list(APPEND failures "tests/${test}: no ${mirror}/${stem}.cpp or .h to mirror")
  endif()
endforeach()

foreach(test IN LISTS whole_program_tests several_file_tests)
  if(NOT EXISTS "${SOURCE_DIR}/tests/${test}")
    list(APPEND failures "tests/${test}: listed in test_mirror.cmake but not there")
  endif()
endforeach()

if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "every test file mirrors a source file or is named in test_mirror.cmake")
