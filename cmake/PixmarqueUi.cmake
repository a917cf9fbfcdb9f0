# pm_ui_library(<name> [DEPS targets...])
# A UI library: every .cpp and .h of the folder and its subfolders, with Qt's moc.
function(pm_ui_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(pm_${name} STATIC ${srcs} ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  # The window libraries call each other: repeat the group on link lines.
  set_target_properties(pm_${name} PROPERTIES AUTOMOC ON LINK_INTERFACE_MULTIPLICITY 3)
  target_include_directories(pm_${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(pm_${name} PUBLIC ${ARG_DEPS} Qt6::Widgets)
endfunction()
