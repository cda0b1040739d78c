# GoogleTest for both builds: Debian's packaged library natively, and the
# packaged sources compiled with the cross compiler for the Windows build.
if(WIN32)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
else()
  find_package(GTest REQUIRED)
endif()

# vr_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l] [GROUPS g1=filter1 ...])
# One test program, run by CTest as one test (under Wine in the Windows build).
# With GROUPS, CTest runs it once per group with that group's tests (a gtest
# filter) and once more with the rest ("NAME_rest"), so that a test that hangs
# costs only its group's time. NAME_TESTS names the CTest tests.
function(vr_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS;GROUPS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  if(WIN32)
    # A crash ends the program instead of waiting on a box that nobody closes.
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/no_error_boxes-win32.cpp)
  endif()
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set(tests)
  if(T_GROUPS)
    set(grouped)
    foreach(group IN LISTS T_GROUPS)
      string(FIND "${group}" "=" at)
      string(SUBSTRING "${group}" 0 ${at} group_name)
      math(EXPR at "${at} + 1")
      string(SUBSTRING "${group}" ${at} -1 filter)
      add_test(NAME ${name}_${group_name} COMMAND ${name} --gtest_color=no "--gtest_filter=${filter}")
      list(APPEND tests ${name}_${group_name})
      list(APPEND grouped ${filter})
    endforeach()
    list(JOIN grouped ":" others)
    add_test(NAME ${name}_rest COMMAND ${name} --gtest_color=no "--gtest_filter=-${others}")
    list(APPEND tests ${name}_rest)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
    set(tests ${name})
  endif()
  set_tests_properties(${tests} PROPERTIES
    LABELS "${T_LABELS}"
    ENVIRONMENT "VR_SOURCE_DIR=${PROJECT_SOURCE_DIR};VR_BUILD_DIR=${CMAKE_BINARY_DIR}")
  set(${name}_TESTS ${tests} PARENT_SCOPE)
endfunction()

# vr_path_as_used(OUT PATH): the path in the form this build's programs take
# it; Wine shows the Linux file system as drive Z:.
function(vr_path_as_used out path)
  if(WIN32)
    string(REPLACE "/" "\\" path "Z:${path}")
  endif()
  set(${out} ${path} PARENT_SCOPE)
endfunction()
