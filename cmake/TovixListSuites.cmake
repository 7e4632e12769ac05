# Run by CTest when it starts (see TovixTestSuites.cmake): lists the suites of
# one test program and writes an add_test per suite into TOVIX_SUITES_OUT.
execute_process(COMMAND "${TOVIX_SUITES_PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${TOVIX_SUITES_DIR}"
                TIMEOUT 60
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOVIX_SUITES_PROGRAM} --gtest_list_tests failed (${result}):\n${errors}")
endif()

string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(body "")
foreach(line IN LISTS lines)
  # a suite line starts in the first column: "Suite." or "Prefix/Suite/0.  # TypeParam = ..."
  if(line MATCHES "^([^ #][^ ]*)\\.")
    set(suite "${CMAKE_MATCH_1}")
    set(name "${TOVIX_SUITES_NAME}/${suite}")
    string(APPEND body
      "add_test([==[${name}]==] [==[${TOVIX_SUITES_PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES WORKING_DIRECTORY [==[${TOVIX_SUITES_DIR}]==])\n")
    if(TOVIX_SUITES_PROPERTIES)
      set(args "")
      foreach(p IN LISTS TOVIX_SUITES_PROPERTIES)
        string(APPEND args " [==[${p}]==]")
      endforeach()
      string(APPEND body "set_tests_properties([==[${name}]==] PROPERTIES${args})\n")
    endif()
  endif()
endforeach()
file(WRITE "${TOVIX_SUITES_OUT}" "${body}")
