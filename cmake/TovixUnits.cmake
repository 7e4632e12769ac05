# How the units of the libraries and test programs are compiled.
#
# Unity builds: a target's units compiled a batch at a time, so the headers
# they share are read, and their inline and template code generated, once a
# batch, not once a unit. A unit that cannot share a batch is marked with
# SKIP_UNITY_BUILD_INCLUSION.
option(TOVIX_UNITY "Compile the units of each library and test program in batches" ON)

# tovix_unit_settings(target lib|test)
function(tovix_unit_settings name kind)
  # (a deferred call's arguments are read when it runs: the name goes in now)
  cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY [[${PROJECT_SOURCE_DIR}]] CALL tovix_automoc_if_needed [[${name}]])")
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

# Automatic moc only where a unit or the header beside it declares a Qt meta
# object: for the rest its scan and its empty moc unit are build time for
# nothing (most test programs and many libraries). Decided once every folder
# has added its units to the target.
function(tovix_automoc_if_needed name)
  get_target_property(sources ${name} SOURCES)
  get_target_property(dir ${name} SOURCE_DIR)
  set(files)
  foreach(src IN LISTS sources)
    if(src MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH src BASE_DIRECTORY ${dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(REMOVE_EXTENSION path LAST_ONLY OUTPUT_VARIABLE base)
    list(APPEND files ${path})
    foreach(ext IN ITEMS .h .hh .h++ .hm .hpp .hxx .in .txx _p.h)
      list(APPEND files ${base}${ext})
    endforeach()
  endforeach()
  list(REMOVE_DUPLICATES files)
  foreach(file IN LISTS files)
    if(EXISTS ${file} AND NOT IS_DIRECTORY ${file})
      file(STRINGS ${file} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE|moc_|\\.moc[\">]" LIMIT_COUNT 1)
      if(hits)
        return()
      endif()
    endif()
  endforeach()
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
endfunction()
