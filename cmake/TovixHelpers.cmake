include(${CMAKE_CURRENT_LIST_DIR}/TovixUnits.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/TovixTestSuites.cmake)

# tovix_library(name [STATIC] SOURCES ... LIBS ...): a library whose headers are included
# by their path from the repository root ("platform/text/gbk.h"). Shared by default:
# the host, the plug-ins and the cashier must see one copy of the login globals,
# the message sink, the procedure registry and the pop-up host.
function(tovix_library name)
  cmake_parse_arguments(A "SHARED;STATIC" "" "SOURCES;LIBS" ${ARGN})
  if(A_STATIC)
    add_library(${name} STATIC ${A_SOURCES})
  else()
    add_library(${name} SHARED ${A_SOURCES})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS})
  tovix_unit_settings(${name} lib)
endfunction()

# tovix_test(name SOURCES ... LIBS ... [QT]): a GoogleTest program registered with CTest,
# a test per suite.
# QT tests get a main that creates a QApplication (the platform comes from QT_QPA_PLATFORM).
# PROPERTIES: CTest properties for each of its tests (fixtures, environment, cost).
function(tovix_test name)
  if(NOT TOVIX_TESTS)
    return()
  endif()
  cmake_parse_arguments(A "QT" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  if(A_QT)
    target_link_libraries(${name} PRIVATE ${A_LIBS} tovix_gtest_qt_main GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest_main GTest::gmock)
  endif()
  tovix_unit_settings(${name} test)
  tovix_add_suites(${name} WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES ${A_PROPERTIES})
endfunction()

# tovix_add_folders(dir ...): adds the listed subfolders in the order given (lower
# layers first). Every folder listed must build: a missing or broken CMakeLists.txt
# fails the configure. A new folder is added to its parent's list with its code.
function(tovix_add_folders)
  foreach(dir IN LISTS ARGN)
    add_subdirectory(${dir})
  endforeach()
endfunction()
