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

# pm_test(<folder> [DEPS targets...])
# One test program per folder under tests/, from all its .cpp files.
function(pm_test folder)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  string(REPLACE "/" "_" tname "${folder}")
  add_executable(test_${tname} ${srcs})
  target_link_libraries(test_${tname} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(test_${tname} PRIVATE
    PM_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    PM_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data")
  add_test(NAME ${tname} COMMAND test_${tname} --gtest_brief=1)
  # Each test program gets a temporary folder of its own, so that programs
  # running side by side never see each other's temporary files.
  set(tmp ${CMAKE_BINARY_DIR}/test-tmp/${tname})
  file(MAKE_DIRECTORY ${tmp})
  set_tests_properties(${tname} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;TMPDIR=${tmp};XDG_CONFIG_HOME=${tmp}/config;XDG_DATA_HOME=${tmp}/data"
    TIMEOUT 600)
endfunction()
