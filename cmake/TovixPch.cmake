# Precompiled headers shared by every library and test program: one for the
# libraries (the standard library and Qt), one for the tests (the same plus
# GoogleTest). GCC takes a precompiled header only where every macro defined
# when it was made is defined the same way, so the two makers define nothing
# beyond what all their users define; Qt's folders come in without its macros.
option(TOVIX_PCH "Precompile the headers the targets share" ON)

if(TOVIX_PCH)
  get_target_property(_tovix_qt_dirs Qt6::Core INTERFACE_INCLUDE_DIRECTORIES)
  set(_tovix_qt_dirs ${_tovix_qt_dirs} CACHE INTERNAL "")

  add_library(tovix_pch_lib STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/empty.cpp)
  target_include_directories(tovix_pch_lib SYSTEM PRIVATE ${_tovix_qt_dirs})
  target_include_directories(tovix_pch_lib PRIVATE ${PROJECT_SOURCE_DIR})
  # Qt's users are built position independent and, outside Debug, with QT_NO_DEBUG.
  target_compile_options(tovix_pch_lib PRIVATE -fPIC)
  target_compile_definitions(tovix_pch_lib PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
  target_precompile_headers(tovix_pch_lib PRIVATE
      "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/pch/common.h>")

  if(TOVIX_TESTS)
    add_library(tovix_pch_test STATIC ${PROJECT_SOURCE_DIR}/cmake/pch/empty.cpp)
    target_include_directories(tovix_pch_test SYSTEM PRIVATE ${_tovix_qt_dirs})
    target_include_directories(tovix_pch_test PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_options(tovix_pch_test PRIVATE -fPIC)
    target_compile_definitions(tovix_pch_test PRIVATE $<$<NOT:$<CONFIG:Debug>>:QT_NO_DEBUG>)
    # GoogleTest's macro (GTEST_HAS_PTHREAD) and folders, as every test has them.
    target_link_libraries(tovix_pch_test PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(tovix_pch_test PRIVATE
        "$<$<COMPILE_LANGUAGE:CXX>:${PROJECT_SOURCE_DIR}/cmake/pch/common.h>"
        "$<$<COMPILE_LANGUAGE:CXX>:<gmock/gmock.h$<ANGLE-R>>"
        "$<$<COMPILE_LANGUAGE:CXX>:<gtest/gtest.h$<ANGLE-R>>")
  endif()
endif()

# Unity builds of the test programs: a program's units compiled a batch at a
# time, so the test framework's inline and template code is generated once a
# batch, not once a unit. A unit that cannot share a batch is marked with
# SKIP_UNITY_BUILD_INCLUSION.
option(TOVIX_UNITY "Compile the test programs' units in batches" ON)

# tovix_use_pch(target lib|test): the target's units take the shared header.
function(tovix_use_pch name kind)
  if(TOVIX_PCH)
    target_precompile_headers(${name} REUSE_FROM tovix_pch_${kind})
    # what the header was made with, also for a target that does not use Qt
    target_include_directories(${name} SYSTEM PRIVATE ${_tovix_qt_dirs})
    target_compile_options(${name} PRIVATE -fPIC)
  endif()
  if(TOVIX_UNITY AND kind STREQUAL "test")
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    # a test's fixtures in an unnamed namespace are not a header's fault here
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()
