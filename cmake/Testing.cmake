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

# vr_add_gtest(NAME SOURCES a.cpp b.cpp LIBS lib1 lib2 [LABELS l])
# One test program, run by CTest as one test (under Wine in the Windows build).
function(vr_add_gtest name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no)
  set_tests_properties(${name} PROPERTIES
    LABELS "${T_LABELS}"
    ENVIRONMENT "VR_SOURCE_DIR=${PROJECT_SOURCE_DIR};VR_BUILD_DIR=${CMAKE_BINARY_DIR}")
endfunction()

# vr_path_as_used(OUT PATH): the path in the form this build's programs take
# it; Wine shows the Linux file system as drive Z:.
function(vr_path_as_used out path)
  if(WIN32)
    string(REPLACE "/" "\\" path "Z:${path}")
  endif()
  set(${out} ${path} PARENT_SCOPE)
endfunction()
