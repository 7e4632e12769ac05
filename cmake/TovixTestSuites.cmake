# One CTest test per GoogleTest suite of a test program, named
# "<program>/<suite>". A suite runs in one process: starting a sanitizer build
# of a test program costs more than most of its tests, so a test per case
# spent most of the run starting programs. The suites are listed when CTest
# starts (after the build), as gtest_discover_tests does in PRE_TEST mode.

set(TOVIX_SUITES_SCRIPT "${CMAKE_CURRENT_LIST_DIR}/TovixListSuites.cmake")

# tovix_add_suites(target WORKING_DIRECTORY dir [PROPERTIES name value ...])
function(tovix_add_suites target)
  cmake_parse_arguments(A "" "WORKING_DIRECTORY" "PROPERTIES" ${ARGN})
  set(base "${CMAKE_CURRENT_BINARY_DIR}/${target}_suites")
  string(CONCAT content
    "if(EXISTS [==[$<TARGET_FILE:${target}>]==])\n"
    "  if(NOT EXISTS [==[${base}.cmake]==] OR\n"
    "     NOT [==[${base}.cmake]==] IS_NEWER_THAN [==[$<TARGET_FILE:${target}>]==] OR\n"
    "     NOT [==[${base}.cmake]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\")\n"
    "    set(TOVIX_SUITES_PROGRAM [==[$<TARGET_FILE:${target}>]==])\n"
    "    set(TOVIX_SUITES_NAME [==[${target}]==])\n"
    "    set(TOVIX_SUITES_DIR [==[${A_WORKING_DIRECTORY}]==])\n"
    "    set(TOVIX_SUITES_PROPERTIES [==[${A_PROPERTIES}]==])\n"
    "    set(TOVIX_SUITES_OUT [==[${base}.cmake]==])\n"
    "    include([==[${TOVIX_SUITES_SCRIPT}]==])\n"
    "  endif()\n"
    "  include([==[${base}.cmake]==])\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  file(GENERATE OUTPUT "${base}_include.cmake" CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
endfunction()
