# How the units of the libraries and test programs are compiled.
#
# Unity builds: a target's units compiled a batch at a time, so the headers
# they share are read, and their inline and template code generated, once a
# batch, not once a unit. A unit that cannot share a batch is marked with
# SKIP_UNITY_BUILD_INCLUSION.
option(TOVIX_UNITY "Compile the units of each library and test program in batches" ON)

# tovix_unit_settings(target lib|test)
function(tovix_unit_settings name kind)
  if(kind STREQUAL "test")
    if(TOVIX_UNITY)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
      # a test's fixtures in an unnamed namespace are not a header's fault here
      target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
    endif()
    # The tests' own code is compiled far more often than its time matters
    # when it runs: the sanitizer build leaves it unoptimised (the libraries
    # under test keep the build type's flags).
    target_compile_options(${name} PRIVATE $<$<CONFIG:Debug>:-O0>)
  elseif(TOVIX_UNITY)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  endif()
endfunction()
