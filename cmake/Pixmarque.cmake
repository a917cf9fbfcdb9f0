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

# pm_test(<folder> [SLOW_UNDER_SANITIZERS] [DEPS targets...])
# One test program per folder under tests/, from all its .cpp files.
# A program marked SLOW_UNDER_SANITIZERS runs in the release build only (label
# "release"): the sanitizer build leaves it out of its default target, and CI
# runs every other test there.
function(pm_test folder)
  cmake_parse_arguments(ARG "SLOW_UNDER_SANITIZERS" "" "DEPS" ${ARGN})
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
  if(ARG_SLOW_UNDER_SANITIZERS AND PM_SANITIZE)
    add_executable(test_${tname} EXCLUDE_FROM_ALL ${srcs})
  else()
    add_executable(test_${tname} ${srcs})
  endif()
  target_link_libraries(test_${tname} PRIVATE ${support_libs} ${ARG_DEPS} pm_test_paths GTest::gtest GTest::gtest_main)
  pm_test_compile_options(test_${tname})
  add_test(NAME ${tname} COMMAND test_${tname} --gtest_brief=1)
  foreach(entry ${PM_TEST_COSTS})
    if(entry MATCHES "^${tname}=([0-9]+)$")
      set_property(TEST ${tname} PROPERTY COST ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(ARG_SLOW_UNDER_SANITIZERS)
    set_property(TEST ${tname} PROPERTY LABELS release)
    set_property(GLOBAL APPEND PROPERTY PM_RELEASE_TESTS test_${tname})
  endif()
  # Each test program gets a temporary folder of its own, so that programs
  # running side by side never see each other's temporary files.
  set(tmp ${CMAKE_BINARY_DIR}/test-tmp/${tname})
  # Under the sanitizers the longest programs need several minutes on a busy machine.
  if(PM_SANITIZE)
    set(timeout 1200)
  else()
    set(timeout 600)
  endif()
  file(MAKE_DIRECTORY ${tmp})
  set_tests_properties(${tname} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TMPDIR=${tmp};XDG_CONFIG_HOME=${tmp}/config;XDG_DATA_HOME=${tmp}/data"
    TIMEOUT ${timeout})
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
# The target "pm_release_set": what CI's release build makes. That is every
# library and program (the application, the benchmarks) but the test programs
# and fuzz replays, which the sanitizer build makes and runs, plus the test
# programs marked SLOW_UNDER_SANITIZERS. Call it last, when every target exists.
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
  get_property(slow GLOBAL PROPERTY PM_RELEASE_TESTS)
  add_custom_target(pm_release_set)
  if(members OR slow)
    add_dependencies(pm_release_set ${members} ${slow})
  endif()
endfunction()
