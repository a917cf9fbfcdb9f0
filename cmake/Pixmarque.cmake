# Helpers shared by every folder. Sources are globbed so that adding a file
# needs no edit of the build files.

# pm_library(<name> [DEPS targets...])
# Builds the static library pm_<name> from the .cpp files of the current folder.
function(pm_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(srcs)
    add_library(pm_${name} STATIC ${srcs})
    target_include_directories(pm_${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(pm_${name} PUBLIC ${ARG_DEPS})
  else()
    add_library(pm_${name} INTERFACE)
    target_include_directories(pm_${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(pm_${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# pm_test(<folder> [SHARDS n] [DEPS targets...])
# One test program per folder under tests/, from all its .cpp files. A program
# with SHARDS n runs as n tests (<name>-1 ... <name>-n), each running its share
# of the program's tests, so that its long tests run side by side.
function(pm_test folder)
  cmake_parse_arguments(ARG "" "SHARDS" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" tname "${folder}")
  # Sources that a support library already compiles are linked from it.
  get_property(support_srcs GLOBAL PROPERTY PM_TEST_SUPPORT_SOURCES)
  set(support_libs)
  foreach(entry ${support_srcs})
    string(REPLACE "=" ";" entry "${entry}")
    list(GET entry 0 lib)
    list(GET entry 1 file)
    if(file IN_LIST srcs)
      list(REMOVE_ITEM srcs ${file})
      list(APPEND support_libs ${lib})
    endif()
  endforeach()
  add_executable(test_${tname} ${srcs})
  target_link_libraries(test_${tname} PRIVATE ${support_libs} ${ARG_DEPS} pm_test_paths pm_test_watchdog GTest::gtest
                        GTest::gtest_main)
  pm_test_compile_options(test_${tname})

  set(cost 0)
  foreach(entry ${PM_TEST_COSTS})
    if(entry MATCHES "^${tname}=([0-9]+)$")
      set(cost ${CMAKE_MATCH_1})
    endif()
  endforeach()
  # Under the sanitizers the longest programs need ten minutes and more on a
  # busy machine of two cores; the limit only ends a hang.
  if(PM_SANITIZE)
    set(timeout 2400)
  else()
    set(timeout 600)
  endif()
  if(NOT ARG_SHARDS OR ARG_SHARDS LESS 2)
    set(names ${tname})
  else()
    set(names)
    foreach(i RANGE 1 ${ARG_SHARDS})
      list(APPEND names ${tname}-${i})
    endforeach()
    math(EXPR cost "${cost} / ${ARG_SHARDS}")
  endif()
  set(index 0)
  foreach(name ${names})
    add_test(NAME ${name} COMMAND test_${tname} --gtest_brief=1)
    # Each test gets a temporary folder of its own, so that tests running
    # side by side never see each other's temporary files.
    set(tmp ${CMAKE_BINARY_DIR}/test-tmp/${name})
    file(MAKE_DIRECTORY ${tmp})
    set(env "QT_QPA_PLATFORM=offscreen;TMPDIR=${tmp};XDG_CONFIG_HOME=${tmp}/config;XDG_DATA_HOME=${tmp}/data")
    if(ARG_SHARDS GREATER 1)
      list(APPEND env "GTEST_TOTAL_SHARDS=${ARG_SHARDS}" "GTEST_SHARD_INDEX=${index}")
    endif()
    set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}" TIMEOUT ${timeout})
    if(cost GREATER 0)
      set_property(TEST ${name} PROPERTY COST ${cost})
    endif()
    math(EXPR index "${index} + 1")
  endforeach()
endfunction()

# pm_test_compile_options(<target>)
# What every piece of test code is compiled with.
function(pm_test_compile_options target)
  # PM_SOURCE_DIR, PM_TEST_DATA and PM_PIXMARQUE_EXE come from this header, not
  # from the command line, so that the command lines do not depend on the checkout.
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -include tests/common/TestPaths.h)
  if(PM_SANITIZE)
    # The test code itself runs little: unoptimised it compiles in about half
    # the time, with the same checks. The libraries under test keep their flags.
    target_compile_options(${target} PRIVATE -O0)
  endif()
endfunction()

# pm_test_support(<name> SOURCES files... [DEPS targets...])
# Test helpers that several test programs share, compiled once (an object
# library, so that every object reaches the program, hooks included). A test
# folder whose glob finds one of these files links the library instead.
function(pm_test_support name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} OBJECT ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} pm_test_paths GTest::gtest)
  pm_test_compile_options(${name})
  foreach(file ${ARG_SOURCES})
    set_property(GLOBAL APPEND PROPERTY PM_TEST_SUPPORT_SOURCES "${name}=${file}")
  endforeach()
endfunction()

# pm_release_set()
# The target "pm_release_set": what the release build makes. That is every
# library and program (the application, the benchmarks) but the test programs
# and fuzz replays, which the sanitizer build makes and runs. Call it last,
# when every target exists.
function(pm_release_set)
  set(dirs ${PROJECT_SOURCE_DIR})
  set(members)
  while(dirs)
    list(POP_FRONT dirs dir)
    get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
    foreach(t ${targets})
      get_target_property(type ${t} TYPE)
      get_target_property(excluded ${t} EXCLUDE_FROM_ALL)
      if(type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$" AND NOT excluded
         AND NOT t MATCHES "^(test|fuzz)_")
        list(APPEND members ${t})
      endif()
    endforeach()
  endwhile()
  add_custom_target(pm_release_set)
  if(members)
    add_dependencies(pm_release_set ${members})
  endif()
endfunction()
